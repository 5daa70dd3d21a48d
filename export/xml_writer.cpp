/*
 * Builds a document in a libxml2 memory buffer through a text writer, turning failed writer calls
 * into ExportError. Start and End keep open_ in step with the writer's open elements, so that End
 * can choose the tag form by name and Finish can close whatever remains. Pass hands out and
 * empties the buffer midway, so Finish then returns only the tail.
 */
#include "export/xml_writer.h"

#include <libxml/xmlwriter.h>

#include <algorithm>
#include <array>

#include "export/export_error.h"

namespace quorvel::exporter {
namespace {

// HTML's void elements: the only ones written as <x/>.
constexpr std::array<std::string_view, 6> kVoidElements = {"br", "hr", "img", "meta", "link", "input"};

// libxml2 takes zero-terminated strings, hence the std::string copies of views at the calls. The
// pointer is good only while s lives, which for a temporary is until the calling statement ends.
const xmlChar* X(const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); }

}  // namespace

XmlWriter::XmlWriter(bool xmlDeclaration, std::string_view doctype) {
  buffer_ = xmlBufferCreate();
  if (buffer_ == nullptr) throw ExportError("out of memory writing XML");
  writer_ = xmlNewTextWriterMemory(buffer_, 0);
  if (writer_ == nullptr) {
    xmlBufferFree(buffer_);
    throw ExportError("out of memory writing XML");
  }
  if (xmlDeclaration) Check(xmlTextWriterStartDocument(writer_, "1.0", "UTF-8", nullptr), "the declaration");
  declared_ = xmlDeclaration;
  if (!doctype.empty()) {
    Check(xmlTextWriterWriteDTD(writer_, X(std::string(doctype)), nullptr, nullptr, nullptr), "the doctype");
    Check(xmlTextWriterWriteRaw(writer_, reinterpret_cast<const xmlChar*>("\n")), "the doctype");
  }
}

XmlWriter::~XmlWriter() {
  // The writer goes first, because closing it can still flush into the buffer.
  xmlFreeTextWriter(writer_);
  xmlBufferFree(buffer_);
}

void XmlWriter::Check(int result, const char* what) {
  if (result < 0) throw ExportError(std::string("cannot write XML: ") + what);
}

XmlWriter& XmlWriter::Start(std::string_view name) {
  open_.emplace_back(name);
  Check(xmlTextWriterStartElement(writer_, X(open_.back())), "an element");
  return *this;
}

XmlWriter& XmlWriter::Attribute(std::string_view name, std::string_view value) {
  Check(xmlTextWriterWriteAttribute(writer_, X(std::string(name)), X(std::string(value))), "an attribute");
  return *this;
}

XmlWriter& XmlWriter::Text(std::string_view text) {
  // Writing even an empty string would finish the start tag, and a void element such as br would
  // then get a separate end tag.
  if (!text.empty()) Check(xmlTextWriterWriteString(writer_, X(std::string(text))), "text");
  return *this;
}

XmlWriter& XmlWriter::End() {
  if (open_.empty()) throw ExportError("cannot write XML: an end without a start");
  // An HTML parser takes a self-closed div as merely opened, so other names need the full end tag
  // even when empty.
  const bool isVoid = std::find(kVoidElements.begin(), kVoidElements.end(), open_.back()) != kVoidElements.end();
  Check(isVoid ? xmlTextWriterEndElement(writer_) : xmlTextWriterFullEndElement(writer_), "an end tag");
  open_.pop_back();
  return *this;
}

XmlWriter& XmlWriter::Element(std::string_view name, std::string_view text) {
  return Start(name).Text(text).End();
}

void XmlWriter::Pass(const std::function<void(const char* data, size_t n)>& sink, size_t least) {
  // The writer holds output back, so the length is right only after a flush. A start tag still
  // open to attributes goes out without its closing bracket, which follows in the next piece.
  Check(xmlTextWriterFlush(writer_), "the document");
  const size_t n = static_cast<size_t>(xmlBufferLength(buffer_));
  if (n == 0 || n < least) return;
  sink(reinterpret_cast<const char*>(xmlBufferContent(buffer_)), n);
  xmlBufferEmpty(buffer_);
}

std::string XmlWriter::Finish() {
  while (!open_.empty()) End();
  if (declared_) Check(xmlTextWriterEndDocument(writer_), "the document's end");
  Check(xmlTextWriterFlush(writer_), "the document");
  return std::string(reinterpret_cast<const char*>(xmlBufferContent(buffer_)),
                     static_cast<size_t>(xmlBufferLength(buffer_)));
}

}  // namespace quorvel::exporter
