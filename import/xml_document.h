// Documents read through libxml2: XML (container, package, NCX) and XHTML
// or HTML content, never from the network and never expanding external
// entities. Content is read as XML first and, when it is not well-formed,
// again with libxml2's HTML reader, which recovers what it can.
#pragma once

#include <memory>
#include <string>
#include <string_view>

struct _xmlDoc;
struct _xmlNode;

namespace quorvel::importer {

struct XmlDocDeleter {
  void operator()(_xmlDoc* doc) const;
};
using XmlDoc = std::unique_ptr<_xmlDoc, XmlDocDeleter>;

// An XML document; nullptr when it is not one, even with recovery.
XmlDoc ParseXml(std::string_view bytes);
// A content document: XML, else recovered HTML; nullptr when neither works.
XmlDoc ParseContent(std::string_view bytes);

_xmlNode* Root(const XmlDoc& doc);
// The element's name without its prefix, lower case ("" for non-elements).
std::string LocalName(const _xmlNode* node);
bool IsElement(const _xmlNode* node, std::string_view localName);
// An attribute by its local name, whatever its namespace; "" when absent.
std::string Attribute(const _xmlNode* node, const char* localName);
// All the text under the node, whitespace collapsed and trimmed.
std::string CollapsedText(const _xmlNode* node);
// The first element below node (node itself included) with the local name.
_xmlNode* FindElement(_xmlNode* node, std::string_view localName);
// Whether the space-separated list holds the word (a class, epub:type, properties).
bool HasWord(std::string_view list, std::string_view word);

}  // namespace quorvel::importer
