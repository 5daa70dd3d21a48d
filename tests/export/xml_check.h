// Checks on written XML and HTML: parsed back with libxml2, every element
// id collected, every href and src listed, elements that HTML cannot read
// as empty (<span/>) found.
#pragma once

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace quorvel::exporter::testing {

struct ParsedXml {
  bool wellFormed = false;
  std::multiset<std::string> ids;
  std::vector<std::string> references;  // href and src values, in order
  std::string text;                     // all text content
};

inline void Walk(xmlNode* node, ParsedXml& out) {
  for (xmlNode* n = node; n; n = n->next) {
    if (n->type == XML_ELEMENT_NODE) {
      for (xmlAttr* a = n->properties; a; a = a->next) {
        xmlChar* v = xmlNodeListGetString(n->doc, a->children, 1);
        const std::string value = v ? reinterpret_cast<const char*>(v) : "";
        xmlFree(v);
        const std::string name = reinterpret_cast<const char*>(a->name);
        if (name == "id") out.ids.insert(value);
        if (name == "href" || name == "src" || name == "full-path") out.references.push_back(value);
      }
    } else if (n->type == XML_TEXT_NODE && n->content) {
      out.text += reinterpret_cast<const char*>(n->content);
    }
    Walk(n->children, out);
  }
}

inline ParsedXml ParseXml(const std::string& bytes) {
  ParsedXml out;
  xmlDoc* doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "doc.xml", "UTF-8",
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!doc) return out;
  out.wellFormed = true;
  Walk(xmlDocGetRootElement(doc), out);
  xmlFreeDoc(doc);
  return out;
}

// Elements written as <name .../> that are not HTML void elements.
inline std::vector<std::string> SelfClosedNonVoid(const std::string& html) {
  static const std::set<std::string> kVoid = {"br", "hr", "img", "meta", "link", "input"};
  std::vector<std::string> found;
  static const std::regex kSelfClosed("<([A-Za-z0-9:]+)[^<>]*/>");
  for (auto it = std::sregex_iterator(html.begin(), html.end(), kSelfClosed); it != std::sregex_iterator(); ++it) {
    if (!kVoid.count((*it)[1])) found.push_back((*it)[1]);
  }
  return found;
}

}  // namespace quorvel::exporter::testing
