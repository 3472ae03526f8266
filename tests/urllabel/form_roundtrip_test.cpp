// Every form the writer produces reads back: each registered class written
// alone as the root, and read again, gives the same text.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "support/urllabel_support.h"
#include "vcl/textform.h"
#include "vcl/typinfo.h"

namespace {

TEST(FormRoundTrip, EveryRegisteredClassWrittenAloneReadsBack) {
  testing_support::TScopedUrlBase base;  // registers the link control with the framework's classes
  std::vector<std::string> tried;
  for (const vcl::TClassInfo* cls : vcl::RegisteredClasses()) {
    if (cls->Factory() == nullptr) continue;
    SCOPED_TRACE(cls->Name());
    std::unique_ptr<vcl::TComponent> root(cls->CreateInstance(nullptr));
    root->setName("Root");
    // A loaded link builds its menu: the state in which a form file is written.
    root->Loaded();
    const std::string text = vcl::WriteComponentToText(*root);
    std::unique_ptr<vcl::TComponent> back;
    try {
      back.reset(vcl::ReadComponentFromText(text, nullptr));
    } catch (const vcl::Exception& e) {
      ADD_FAILURE() << e.Message() << "\n" << text;
      continue;
    }
    EXPECT_EQ(back->ClassName(), cls->Name());
    EXPECT_EQ(vcl::WriteComponentToText(*back), text);
    tried.push_back(cls->Name());
  }
  ::testing::Test::RecordProperty("classes", ::testing::PrintToString(tried));
  EXPECT_NE(std::find(tried.begin(), tried.end(), "TUrlLabel"), tried.end());
  EXPECT_NE(std::find(tried.begin(), tried.end(), "TButton"), tried.end());
}

}  // namespace
