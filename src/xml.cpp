/*
 * Wraps a libxml2 document in a tree of XmlNode objects and converts text between cp1251 and UTF-8
 * on the way in and out. An XmlFile parses a file or starts an empty document, and the constructor
 * of its root wrapper recursively wraps the child elements. Setters convert to UTF-8 and keep a
 * copy; getters read libxml2's own strings and convert them into a static buffer, so the two
 * directions share no storage. The library has to be prepared before a document is read, created
 * or saved, because that step also makes sure Windows-1251 has a handler.
 */
#include "xml.h"

#include "codepage.h"
#include "memory/clsmanager.h"
#include "platform/files.h"
#include "util.h"

#include <libxml/encoding.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char* const FILE_ENCODING = "Windows-1251";

// True between xmlInitParser() and the clean-up at exit. Clearing it there is what lets a later
// save start the library again.
bool libxml_ready = false;

// Once per process, at exit: a per-document clean-up would tear down state
// that other documents still use.
void clean_up_libxml()
{
    if (!libxml_ready)
        return;
    libxml_ready = false;
    xmlCleanupParser();
}

// Also runs again when a static destructor writes a file after the exit
// clean-up; the new registration then runs after that destructor.
void prepare_libxml()
{
    if (libxml_ready)
        return;
    libxml_ready = true;
    xmlInitParser();
    // The lookup serves only to learn whether libxml2 already knows the name, and the handler it
    // returns has to be closed again. xmlNewCharEncodingHandler() registers the pair itself, so
    // its result is not needed.
    if (xmlCharEncodingHandlerPtr found = xmlFindCharEncodingHandler(FILE_ENCODING))
        xmlCharEncCloseFunc(found);
    else
        xmlNewCharEncodingHandler(FILE_ENCODING, cp1251_encoding_input, cp1251_encoding_output);
    std::atexit(clean_up_libxml);
}

const xmlChar* xml_text(const char* text)
{
    return reinterpret_cast<const xmlChar*>(text);
}

const char* plain_text(const xmlChar* text)
{
    return reinterpret_cast<const char*>(text);
}

bool is_ascii(const char* text)
{
    // Where char is signed, a cp1251 letter such as 0xC0 would be negative without the cast and
    // would pass as ASCII.
    for (; *text; ++text)
        if (static_cast<unsigned char>(*text) >= 128)
            return false;
    return true;
}

// Never destroyed: static destructors save files through this layer.
std::string& cp1251_buffer()
{
    static std::string* buffer = new std::string;
    return *buffer;
}

// Separate from cp1251_buffer(), so converting a name to UTF-8 for a call does not overwrite a
// cp1251 text the caller still holds.
std::string& utf8_buffer()
{
    static std::string* buffer = new std::string;
    return *buffer;
}

// The text may be the buffer's previous result, so the buffer is replaced
// only once the conversion is complete.
const char* convert(Converter converter, std::string& buffer, const char* text)
{
    // ASCII bytes are the same in both encodings. Returning early also leaves the buffer alone, so
    // an earlier result stays valid.
    if (!text || !*text || is_ascii(text))
        return text;
    std::string converted = convert_text(converter, text);
    buffer.swap(converted);
    return buffer.c_str();
}

// Reads the decimal prefix: "12abc" gives 12, "abc" gives 0, and a number beyond the long long
// range gives the nearest limit.
long long leading_integer(const char* text)
{
    return text ? strtoll(text, nullptr, 10) : 0;
}

int clamp_to_int(long long value)
{
    return value < INT_MIN ? INT_MIN : value > INT_MAX ? INT_MAX : int(value);
}

// Not strtod: a Russian LC_NUMERIC would expect a decimal comma.
double leading_double(const char* text)
{
    if (!text)
        return 0;
    // from_chars() skips neither blanks nor a plus sign, so both are stepped over here: " +1.5"
    // reaches it as "1.5".
    while (*text == ' ' || (*text >= '\t' && *text <= '\r'))
        ++text;
    if (*text == '+')
        ++text;
    // from_chars() leaves the value untouched when it fails, so a text without a number, or with
    // one outside double's range, gives 0.
    double value = 0;
    std::from_chars(text, text + strlen(text), value);
    return value;
}

} // namespace

// ---------------------------------------------------------------------------
// Conversions

const char* utf8_to_cp1251(const char* text)
{
    // The name is overloaded, and the Converter parameter type selects the piecewise overload
    // instead of this function.
    return convert(::utf8_to_cp1251, cp1251_buffer(), text);
}

const char* cp1251_to_utf8(const char* text)
{
    return convert(::cp1251_to_utf8, utf8_buffer(), text);
}

// Converts one cp1251 byte at a time and stops before a character that no longer fits. With room
// for 5 bytes and three Cyrillic letters of 2 bytes each, two are written: *outlen becomes 4,
// *inlen becomes 2, and the third letter is left for the next call.
int cp1251_encoding_input(unsigned char* out, int* outlen, const unsigned char* in, int* inlen)
{
    if (!out || !outlen || !inlen)
        return -1;
    int read = 0;
    int written = 0;
    // A null input is libxml2's way to start or flush a conversion; nothing is read and both
    // counts become 0.
    while (in && read < *inlen) {
        char piece[MAX_CONVERTED_BYTES];
        int consumed = 0;
        int produced = 0;
        ::cp1251_to_utf8(reinterpret_cast<const char*>(in) + read, 1, piece, &consumed, &produced);
        if (produced == 0) { // byte 152 stands for no character
            *inlen = read;
            *outlen = written;
            return -2;
        }
        if (written + produced > *outlen)
            break;
        memcpy(out + written, piece, size_t(produced));
        written += produced;
        read += consumed;
    }
    *inlen = read;
    *outlen = written;
    return written;
}

int cp1251_encoding_output(unsigned char* out, int* outlen, const unsigned char* in, int* inlen)
{
    if (!out || !outlen || !inlen)
        return -1;
    int read = 0;
    int written = 0;
    while (in && read < *inlen && written < *outlen) {
        unsigned char lead = in[read];
        // The lead byte gives the length: 0xD0 & 0xE0 is 0xC0, so a Cyrillic letter takes 2 bytes.
        // A stray continuation byte counts as 1 and is left to the converter.
        int length = lead < 0x80            ? 1
                     : (lead & 0xE0) == 0xC0 ? 2
                     : (lead & 0xF0) == 0xE0 ? 3
                     : (lead & 0xF8) == 0xF0 ? 4
                                             : 1;
        if (read + length > *inlen)
            break; // the rest of the character comes with the next block
        char piece[MAX_CONVERTED_BYTES];
        int consumed = 0;
        int produced = 0;
        ::utf8_to_cp1251(reinterpret_cast<const char*>(in) + read, *inlen - read, piece, &consumed, &produced);
        if (produced == 0) { // libxml2 writes a character reference instead
            *inlen = read;
            *outlen = written;
            return -2;
        }
        // A cp1251 character is a single byte, and the loop condition has already made sure there
        // is room for it.
        out[written++] = static_cast<unsigned char>(piece[0]);
        read += consumed;
    }
    *inlen = read;
    *outlen = written;
    return written;
}

// ---------------------------------------------------------------------------
// XmlNode

XmlNode::XmlNode(xmlNodePtr element) : element_(element)
{
    // A wrapper without an element is allowed; its methods then do nothing or return null, "" or
    // 0.
    if (element_)
        wrap_children();
}

// Frees the wrappers and the kept copies only. The libxml2 nodes belong to the document, which
// XmlFile frees afterwards.
XmlNode::~XmlNode()
{
    for (XmlNode* child : children_)
        delete child;
    for (char* text : kept_)
        release_string(text);
}

// Each new wrapper wraps its own children in turn, so the whole subtree is ready at once. Text and
// comment nodes get no wrapper.
void XmlNode::wrap_children()
{
    for (xmlNodePtr child = element_->children; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE)
            children_.push_back(new XmlNode(child));
}

// The argument may lie in the conversion buffer, which the next conversion replaces. Copies of
// values that were overwritten later are also held until the wrapper goes.
const char* XmlNode::keep(const char* text)
{
    char* copy = dup_string(text);
    kept_.push_back(copy);
    return copy;
}

XmlNode* XmlNode::add_child(const char* name)
{
    if (!element_ || !name)
        return nullptr;
    // Without content no text node is created, so a later set_text() finds the element empty.
    xmlNodePtr element = xmlNewChild(element_, nullptr, xml_text(cp1251_to_utf8(name)), nullptr);
    if (!element)
        return nullptr;
    XmlNode* child = new XmlNode(element);
    children_.push_back(child);
    return child;
}

// A null value is stored as an empty one. The name is passed on unconverted, unlike add_child()'s,
// so it has to be ASCII or UTF-8 already.
void XmlNode::set_attribute(const char* name, const char* value)
{
    if (!element_ || !name)
        return;
    // A second attribute of the same name would make the file unreadable.
    xmlSetProp(element_, xml_text(name), xml_text(keep(cp1251_to_utf8(value ? value : ""))));
}

void XmlNode::set_text(const char* value)
{
    if (!element_)
        return;
    const xmlChar* text = xml_text(keep(cp1251_to_utf8(value ? value : "")));
    // raw_text() reads the first child node, so the new text has to end up there: as the only
    // node, as the new content of a leading text node, or as a node put before a leading child
    // element.
    xmlNodePtr first = element_->children;
    if (!first) {
        // Added as a text node: parsing it for entity references would cut
        // the text at a bare '&'.
        xmlNodeAddContent(element_, text);
    } else if (first->type == XML_TEXT_NODE || first->type == XML_CDATA_SECTION_NODE
               || first->type == XML_COMMENT_NODE) {
        // On these node types the content is replaced literally; on an element the same call would
        // parse entity references.
        xmlNodeSetContent(first, text);
    } else {
        // Setting an element's content would free the child elements that
        // wrappers point to.
        xmlNodePtr node = xmlNewDocText(element_->doc, text);
        // Until it is linked the new node belongs to nobody, so a failed insertion has to free it
        // here.
        if (node && !xmlAddPrevSibling(first, node))
            xmlFreeNode(node);
    }
}

const char* XmlNode::name() const
{
    return element_ ? plain_text(element_->name) : "";
}

const char* XmlNode::raw_attribute(const char* name)
{
    if (!element_ || !name)
        return nullptr;
    xmlAttrPtr attribute = xmlHasProp(element_, xml_text(name));
    if (!attribute)
        return nullptr;
    // For a DTD default xmlHasProp() returns a declaration cast to this type, so the children may
    // be read only after the type check. The usual single text node is handed out without a copy.
    if (attribute->type == XML_ATTRIBUTE_NODE) {
        xmlNodePtr value = attribute->children;
        // An empty attribute value has no child node; it counts as present, unlike the null for a
        // missing attribute.
        if (!value)
            return "";
        if (value->type == XML_TEXT_NODE && !value->next)
            return value->content ? plain_text(value->content) : "";
    }
    // A value made of several nodes, or a default from a DTD.
    xmlChar* joined = xmlGetProp(element_, xml_text(name));
    if (!joined)
        return nullptr;
    // The joined string belongs to the caller and must go back through xmlFree(), hence the copy.
    const char* kept = keep(plain_text(joined));
    xmlFree(joined);
    return kept;
}

const char* XmlNode::raw_text() const
{
    // An element node has no content of its own, so text that follows a leading child element is
    // not found and the result is "".
    if (!element_ || !element_->children || !element_->children->content)
        return "";
    return plain_text(element_->children->content);
}

const char* XmlNode::attribute(const char* name)
{
    if (!element_)
        return "";
    return utf8_to_cp1251(raw_attribute(name));
}

const char* XmlNode::text()
{
    return utf8_to_cp1251(raw_text());
}

// Numbers are ASCII: they are read without a conversion, which would
// overwrite a text the caller still holds.
int XmlNode::int_attribute(const char* name)
{
    // "3000000000" is read whole and then clamped to 2147483647; a missing attribute arrives as
    // null and gives 0.
    return clamp_to_int(leading_integer(raw_attribute(name)));
}

int XmlNode::int_text() const
{
    return clamp_to_int(leading_integer(raw_text()));
}

int64_t XmlNode::int_value() const
{
    return leading_integer(raw_text());
}

double XmlNode::double_value() const
{
    return leading_double(raw_text());
}

// ---------------------------------------------------------------------------
// XmlFile

XmlFile::XmlFile(const char* file, const char* directory) : file_name_(file ? file : "")
{
    prepare_libxml();
    String path = String(directory ? directory : "") + file_name_;
    // The probe keeps a missing file quiet, since xmlReadFile() would report it as an error.
    FILE* probe = fopen(path.c_str(), "rb");
    if (!probe)
        return;
    fclose(probe);
    document_ = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET);
    if (!document_)
        return;
    if (xmlNodePtr element = xmlDocGetRootElement(document_))
        root_ = new XmlNode(element);
}

XmlFile::XmlFile()
{
    prepare_libxml();
    document_ = xmlNewDoc(xml_text("1.0"));
}

XmlFile::~XmlFile()
{
    delete root_;
    if (document_)
        xmlFreeDoc(document_);
}

bool XmlFile::check_root(const char* name)
{
    if (!document_ || !root_)
        return false;
    if (!text_differs(root_->name(), name))
        return true;
    log_bug("Bad root name in %s.", file_name_.c_str());
    return false;
}

XmlNode* XmlFile::set_root(const char* name)
{
    // With a root present only its name changes, and a null name leaves even that. The wrapper and
    // its children stay, so pointers to them remain valid.
    if (root_) {
        xmlNodePtr element = xmlDocGetRootElement(document_);
        if (element && name)
            xmlNodeSetName(element, xml_text(name));
        return root_;
    }
    if (!name)
        return nullptr;
    prepare_libxml();
    // There is no document after a file was missing or could not be parsed; the same object can
    // then be used to build it anew.
    if (!document_)
        document_ = xmlNewDoc(xml_text("1.0"));
    xmlNodePtr element = xmlNewNode(nullptr, xml_text(name));
    if (!element)
        return nullptr;
    xmlDocSetRootElement(document_, element);
    root_ = new XmlNode(element);
    return root_;
}

int XmlFile::save(const char* file, const char* directory)
{
    if (!document_)
        return -1;
    // A static destructor may save after the exit clean-up, when the library has to be started
    // again.
    prepare_libxml();
    String path = String(directory ? directory : "") + (file ? file : "");
    ReplacementFile output(path.c_str());
    if (!output.is_open())
        return -1;
    int written = xmlSaveFormatFileEnc(output.path(), document_, FILE_ENCODING, 1);
    // The order matters: commit() runs only after a write without error, so a failed one does not
    // replace the old file.
    if (written < 0 || !output.commit())
        return -1;
    return written;
}
