// Version information and descriptions as hosts read them from modules.

#include "vcl/moduleinfo.h"

#include <gtest/gtest.h>

#include "vcl/graphics.h"

namespace {

// Each row pairs a text with its parsed value, or nullopt where ParseVersionNumber must refuse it.
// Surrounding spaces are tolerated and missing parts become zero, so " 2.0 " reads as 2.0.0.0. A
// part above 65535, a fifth part, an empty part, a sign, a trailing letter or empty text are all
// refused.
TEST(ModuleInfo, VersionNumbers) {
  struct Case {
    const char* text;
    std::optional<vcl::TVersionNumber> want;
  };
  const Case cases[] = {
      {"1.3.0.23", vcl::TVersionNumber{1, 3, 0, 23}},
      {" 2.0 ", vcl::TVersionNumber{2, 0, 0, 0}},
      {"65535.0.0.1", vcl::TVersionNumber{65535, 0, 0, 1}},
      {"65536.0.0.0", std::nullopt},
      {"1.3.0.23.4", std::nullopt},
      {"1..3", std::nullopt},
      {"1.3.", std::nullopt},
      {"1.-3", std::nullopt},
      {"1.3a", std::nullopt},
      {"", std::nullopt},
  };
  // The streamed text names the failing row, since the table shares one assertion.
  for (const Case& c : cases) EXPECT_EQ(vcl::ParseVersionNumber(c.text), c.want) << c.text;
  EXPECT_EQ(vcl::VersionToString({1, 3, 0, 23}), "1.3.0.23");
}

TEST(ModuleInfo, VersionInformationKeepsEveryFieldAndRefusesMalformedText) {
  // The text mixes CRLF and LF endings, spaces around '=' and a trailing blank line. All three
  // pairs are kept in order, which puts ProductName at index 2.
  const auto info =
      vcl::ParseVersionInfo("FileVersion=1.3.0.23\r\nProductVersion = 1.3\nProductName=Links\n\n");
  EXPECT_EQ(info.FileVersion, (vcl::TVersionNumber{1, 3, 0, 23}));
  EXPECT_EQ(info.ProductVersion, (vcl::TVersionNumber{1, 3, 0, 0}));
  ASSERT_EQ(info.Fields.size(), 3u);
  EXPECT_EQ(info.Fields[2], (std::pair<std::string, std::string>{"ProductName", "Links"}));

  // Each text lacks exactly one thing ParseVersionInfo requires, so each must throw rather than
  // return a partial result.
  const char* bad[] = {
      "ProductVersion=1.0\n",                      // no file version
      "FileVersion=1.0\n",                         // no product version
      "FileVersion=1.x\nProductVersion=1.0\n",     // not a number
      "FileVersion=1.0\nProductVersion=1.0\nfoo",  // no '='
  };
  for (const char* text : bad) EXPECT_THROW(vcl::ParseVersionInfo(text), vcl::Exception) << text;
}

TEST(ModuleInfo, AModuleWithoutResourcesHasNoDescriptionAndNoVersion) {
  vcl::HMODULE module = vcl::LoadPackage(TEST_MODULE_PATH);
  // A module without a resource table gives a null Find, and a null handle at the end gives the
  // same.
  EXPECT_EQ(vcl::ModuleResources(module).Find, nullptr);
  EXPECT_EQ(vcl::GetModuleDescription(module), "");
  EXPECT_FALSE(vcl::GetModuleVersion(module).has_value());
  vcl::TBitmap bitmap;
  // try and catch are used instead of EXPECT_THROW so the exception's message text can be checked
  // too.
  try {
    vcl::LoadBitmapResource(bitmap, module, "TURLLABEL");
    ADD_FAILURE() << "a module without resources gave a bitmap";
  } catch (const vcl::Exception& e) {
    EXPECT_EQ(e.Message(), "Resource TURLLABEL not found");
  }
  vcl::UnloadPackage(module);
  EXPECT_EQ(vcl::ModuleResources(nullptr).Find, nullptr);
}

}  // namespace
