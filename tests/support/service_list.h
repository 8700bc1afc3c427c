// A test's own service list: the harness's switches are taken out for the
// life of the scope and come back, untouched, on every exit; what the test
// registered meanwhile is deleted.
#pragma once

#include "services.h"

#include <utility>

class ServiceListScope {
public:
    ServiceListScope() : saved_(std::move(get_service_list())) {}
    ~ServiceListScope()
    {
        delete_all_services();
        get_service_list() = std::move(saved_);
    }
    ServiceListScope(const ServiceListScope&) = delete;
    ServiceListScope& operator=(const ServiceListScope&) = delete;

private:
    Vector<Service*> saved_;
};
