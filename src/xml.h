// XML data files over libxml2. The game's text is cp1251 and libxml2's is
// UTF-8: this layer converts at its edge, and files are written in
// Windows-1251 with indentation.
#pragma once

#include <cstdint>

#include "std/string.h"
#include "std/vector.h"

struct _xmlDoc;
struct _xmlNode;

// One element and the wrappers of its child elements.
class XmlNode {
public:
    explicit XmlNode(_xmlNode* element);
    ~XmlNode();
    XmlNode(const XmlNode&) = delete;
    XmlNode& operator=(const XmlNode&) = delete;

    // A new child element, its name converted to UTF-8; NULL without an
    // element.
    XmlNode* add_child(const char* name);
    // Replaces the attribute's value when it is already set.
    void set_attribute(const char* name, const char* value);
    // The text is stored as it stands: '&' and '<' are characters, not markup.
    void set_text(const char* value);

    // Names are libxml2's own (UTF-8), not converted.
    const char* name() const;
    // The value in cp1251; NULL when the attribute is missing, "" without an
    // element. A converted value stays valid until the next conversion to
    // cp1251; a pure ASCII one while the attribute lives.
    const char* attribute(const char* name);
    // The first child node's content in cp1251, "" when there is none; valid
    // as attribute() says.
    const char* text();
    // Leading decimal numbers (0 when missing), clamped to int.
    int int_attribute(const char* name);
    int int_text() const;
    int64_t int_value() const;
    double double_value() const;

    const Vector<XmlNode*>& children() const { return children_; }

private:
    _xmlNode* element_;
    Vector<XmlNode*> children_;
    // Copies of the texts handed to libxml2 and of attribute values that
    // had to be assembled; they live as long as the wrapper.
    Vector<char*> kept_;

    const char* keep(const char* text);
    const char* raw_attribute(const char* name);
    const char* raw_text() const;
    void wrap_children();
};

// One document.
class XmlFile {
public:
    // Reads directory + file; a missing or unreadable file gives an empty
    // document without a message.
    XmlFile(const char* file, const char* directory);
    // A new empty document (version 1.0, no root) for writing.
    XmlFile();
    ~XmlFile();
    XmlFile(const XmlFile&) = delete;
    XmlFile& operator=(const XmlFile&) = delete;

    // The root's name equals name, ignoring case. Another root name is
    // reported as a bug; no document or no root is just false.
    bool check_root(const char* name);
    // Creates the root element (and a document, when there is none), or
    // renames the existing one. The name is not converted.
    XmlNode* set_root(const char* name);
    XmlNode* root() const { return root_; }
    // Writes directory + file in Windows-1251, indented, through a temporary
    // file renamed over the old one. The bytes written, or -1 (the old file
    // is then left as it was).
    int save(const char* file, const char* directory);

private:
    _xmlDoc* document_ = nullptr;
    XmlNode* root_ = nullptr;
    String file_name_;
};

// NULL, "" and pure ASCII texts come back as they are; others are converted
// into a buffer of the direction, valid until its next conversion. Nothing
// is ever cut. A character the other side lacks is dropped.
const char* utf8_to_cp1251(const char* text);
const char* cp1251_to_utf8(const char* text);

// The Windows-1251 conversion functions libxml2 gets when it has no handler
// of its own for that name (libxml2's handler contract: bytes written, or -2
// with *inlen at the character that cannot be converted).
int cp1251_encoding_input(unsigned char* out, int* outlen, const unsigned char* in, int* inlen);
int cp1251_encoding_output(unsigned char* out, int* outlen, const unsigned char* in, int* inlen);
