// Reading content documents when libxml2 runs short of memory.
#include "import/xml_document.h"

#include <gtest/gtest.h>
#include <libxml/xmlmemory.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace quorvel::importer {
namespace {

// libxml2's allocations, failing for good once `budget` of them were made
// (a negative budget: never).
long budget = -1;

bool Spend() {
  if (budget < 0) return true;
  if (budget == 0) return false;
  --budget;
  return true;
}
void* LimitedMalloc(size_t n) { return Spend() ? std::malloc(n) : nullptr; }
void* LimitedRealloc(void* p, size_t n) { return Spend() ? std::realloc(p, n) : nullptr; }
char* LimitedStrdup(const char* s) {
  if (!Spend()) return nullptr;
  char* copy = static_cast<char*>(std::malloc(std::strlen(s) + 1));
  if (copy) std::strcpy(copy, s);
  return copy;
}

// A document that fails as XML for want of memory is not read again as
// HTML (whose reader, short of memory too, may never end): it throws
// std::bad_alloc, at whichever allocation the memory runs out.
TEST(XmlDocumentTest, ADocumentReadShortOfMemoryThrowsBadAlloc) {
  std::string xhtml = "<html xmlns=\"http://www.w3.org/1999/xhtml\"><body><ol>";
  for (int i = 0; i < 2000; ++i) xhtml += "<li><a href=\"c" + std::to_string(i) + ".xhtml#v\">word " + std::to_string(i) + "</a></li>";
  xhtml += "</ol></body></html>";
  xmlFreeFunc oldFree;
  xmlMallocFunc oldMalloc;
  xmlReallocFunc oldRealloc;
  xmlStrdupFunc oldStrdup;
  ASSERT_EQ(xmlMemGet(&oldFree, &oldMalloc, &oldRealloc, &oldStrdup), 0);
  ASSERT_EQ(xmlMemSetup(std::free, LimitedMalloc, LimitedRealloc, LimitedStrdup), 0);
  int failures = 0;
  for (const long allowed : {0L, 1L, 3L, 10L, 30L, 100L, 300L, 1000L, 3000L}) {
    SCOPED_TRACE(allowed);
    budget = allowed;
    try {
      XmlDoc doc = ParseContent(xhtml);
      EXPECT_NE(Root(doc), nullptr);
    } catch (const std::bad_alloc&) {
      ++failures;
    }
    budget = -1;
  }
  xmlMemSetup(oldFree, oldMalloc, oldRealloc, oldStrdup);
  EXPECT_GT(failures, 0);
  EXPECT_NE(Root(ParseContent(xhtml)), nullptr) << "reads again once memory is back";
}

}  // namespace
}  // namespace quorvel::importer
