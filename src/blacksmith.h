// The smith's and the identifier's paid services, and who may use the
// objects the smith marked for player killers.
#pragma once

struct OBJ_DATA;

// Whether the object's carrier (a pet judged by its owner) may use an object
// marked pk or red_pk.
bool pk_object_usable(OBJ_DATA* obj);
