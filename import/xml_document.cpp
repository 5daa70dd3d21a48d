/*
 * Parses bytes into libxml2 trees and offers lookups over them that ignore the prefixes and letter
 * case of the document's names. ParseXml or ParseContent makes an XmlDoc, Root gives the element
 * to start from, and the other lookups read names, attributes and text from there. Node pointers
 * belong to the XmlDoc and end with it. The tree walks keep a stack of their own, so nesting depth
 * does not become call depth.
 */
#include "import/xml_document.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <climits>
#include <new>
#include <vector>

namespace quorvel::importer {
namespace {

// Neither entity substitution nor DTD loading is asked for, and NONET blocks network fetches;
// adding XML_PARSE_NOENT would let a document pull in entities. NOCDATA turns CDATA sections into
// plain text nodes.
constexpr int kXmlOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA;

void AppendText(const xmlNode* node, std::string& out) {
  // Iterative: a deep tree must not exhaust the stack.
  std::vector<const xmlNode*> stack{node};
  while (!stack.empty()) {
    const xmlNode* n = stack.back();
    stack.pop_back();
    if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
      if (n->content) out += reinterpret_cast<const char*>(n->content);
      continue;
    }
    if (n->type != XML_ELEMENT_NODE && n->type != XML_DOCUMENT_NODE && n->type != XML_HTML_DOCUMENT_NODE) continue;
    std::vector<const xmlNode*> children;
    for (const xmlNode* c = n->children; c; c = c->next) children.push_back(c);
    // Pushed last to first, so the first child comes off the stack next and the text keeps
    // document order.
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
  }
}

// Throws std::bad_alloc when libxml2's last failure was a lack of memory.
void ThrowIfOutOfMemory() {
  const xmlError* error = xmlGetLastError();
  if (error != nullptr && error->code == XML_ERR_NO_MEMORY) throw std::bad_alloc();
}

}  // namespace

void XmlDocDeleter::operator()(_xmlDoc* doc) const { xmlFreeDoc(doc); }

XmlDoc ParseXml(std::string_view bytes) {
  // libxml2 takes the length as an int, so a larger size would be cut by the cast.
  if (bytes.size() > INT_MAX) return nullptr;
  XmlDoc doc(xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "document.xml", nullptr,
                           kXmlOptions | XML_PARSE_RECOVER));
  if (doc && !xmlDocGetRootElement(doc.get())) doc.reset();
  return doc;
}

XmlDoc ParseContent(std::string_view bytes) {
  if (bytes.size() > INT_MAX) return nullptr;
  // The last error outlives the call that set it; an old out-of-memory error would make the check
  // below throw for a document that is merely malformed.
  xmlResetLastError();
  // No recovery here: malformed markup has to fail, as that is what sends it to the HTML reader.
  XmlDoc doc(xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "document.xhtml", nullptr, kXmlOptions));
  if (doc && xmlDocGetRootElement(doc.get())) return doc;
  // A document that failed for want of memory is not read again as HTML:
  // the HTML reader, short of memory too, may never finish.
  ThrowIfOutOfMemory();
  doc.reset(htmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "document.html", nullptr,
                           HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING));
  // A tree cut short by lack of memory must not pass for the whole document.
  ThrowIfOutOfMemory();
  if (doc && !xmlDocGetRootElement(doc.get())) doc.reset();
  return doc;
}

_xmlNode* Root(const XmlDoc& doc) { return doc ? xmlDocGetRootElement(doc.get()) : nullptr; }

std::string LocalName(const _xmlNode* node) {
  if (!node || node->type != XML_ELEMENT_NODE || !node->name) return "";
  std::string name = reinterpret_cast<const char*>(node->name);
  const size_t colon = name.find(':');  // the HTML reader keeps prefixes
  if (colon != std::string::npos) name = name.substr(colon + 1);
  for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return name;
}

namespace {

// Whether a raw name, its prefix left out, is localName (lower case) in any
// letter case; LocalName's comparison without making the string.
bool NameIs(const xmlChar* raw, std::string_view localName) {
  std::string_view name(reinterpret_cast<const char*>(raw));
  if (const size_t colon = name.find(':'); colon != std::string_view::npos) name.remove_prefix(colon + 1);
  if (name.size() != localName.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != localName[i]) return false;
  }
  return true;
}

}  // namespace

bool IsElement(const _xmlNode* node, std::string_view localName) {
  // Agrees with LocalName, which gives "" for such nodes.
  if (!node || node->type != XML_ELEMENT_NODE || !node->name) return localName.empty();
  return NameIs(node->name, localName);
}

std::string Attribute(const _xmlNode* node, const char* localName) {
  if (!node || node->type != XML_ELEMENT_NODE) return "";
  for (const xmlAttr* a = node->properties; a; a = a->next) {
    if (!a->name || !NameIs(a->name, localName)) continue;
    std::string value;
    // A value can be spread over several child nodes, so their contents are joined.
    for (const xmlNode* t = a->children; t; t = t->next) {
      if (t->content) value += reinterpret_cast<const char*>(t->content);
    }
    return value;
  }
  return "";
}

std::string CollapsedText(const _xmlNode* node) {
  std::string raw;
  if (node) AppendText(node, raw);
  std::string out;
  bool space = false;
  for (char c : raw) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
      // Whitespace is only noted here and written before the next other character, so a run
      // becomes one space and both ends are trimmed: two spaces, "A", a tab, a newline, "B" and a
      // space give "A B".
      space = !out.empty();
    } else {
      if (space) out += ' ';
      space = false;
      out += c;
    }
  }
  return out;
}

_xmlNode* FindElement(_xmlNode* node, std::string_view localName) {
  std::vector<xmlNode*> stack{node};
  while (!stack.empty()) {
    xmlNode* n = stack.back();
    stack.pop_back();
    // Lets a null start, such as Root of a null document, end in nullptr.
    if (!n) continue;
    if (IsElement(n, localName)) return n;
    std::vector<xmlNode*> children;
    for (xmlNode* c = n->children; c; c = c->next) {
      if (c->type == XML_ELEMENT_NODE) children.push_back(c);
    }
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
  }
  return nullptr;
}

bool HasWord(std::string_view list, std::string_view word) {
  size_t start = 0;
  while (start < list.size()) {
    size_t end = list.find_first_of(" \t\n\r", start);
    if (end == std::string_view::npos) end = list.size();
    // Compares whole words in exact case: "toc" is found in "nav toc" but not in "toc-brief".
    if (list.substr(start, end - start) == word) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace quorvel::importer
