// The one custom prefix of the process, as form files and the designer meet
// it: the links of a form being read or designed share the form's prefix,
// and a link made in code starts it afresh.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/urllabel_support.h"
#include "urllabel/urllabel.h"
#include "vcl/forms.h"
#include "vcl/textform.h"
#include "vcl/typinfo.h"

namespace {

using urllabel::LinkPrefix;
using urllabel::ltCustom;
using urllabel::TUrlLabel;

// A custom link followed by three links of other kinds, as a designer saves it.
const char* const kForm = R"(object Links: TForm
  Caption = 'Links'
  object Secure: TUrlLabel
    LinkType = ltCustom
    CustomPrefix = 'https://'
    MenuItems = [lmnuOpen, lmnuCopyUrl, lmnuOpenWith, lmnuProperty]
    Caption = 'secure.example.org'
  end
  object Home: TUrlLabel
    LinkType = ltHttp
    MenuItems = [lmnuOpen, lmnuCopyUrl, lmnuOpenWith, lmnuProperty]
    Caption = 'www.example.org'
  end
  object Mail: TUrlLabel
    MenuItems = [lmnuOpen, lmnuCopyUrl, lmnuOpenWith, lmnuProperty]
    Caption = 'someone@example.org'
  end
  object Files: TUrlLabel
    LinkType = ltFtp
    MenuItems = [lmnuOpen, lmnuCopyUrl, lmnuOpenWith, lmnuProperty]
    Caption = 'ftp.example.org'
  end
end
)";

std::unique_ptr<vcl::TComponent> Read(const std::string& text) {
  return std::unique_ptr<vcl::TComponent>(vcl::ReadComponentFromText(text, nullptr));
}

TUrlLabel& Link(vcl::TComponent& form, const char* name) {
  auto* link = dynamic_cast<TUrlLabel*>(form.FindComponent(name));
  if (link == nullptr) throw vcl::Exception(std::string("no link ") + name);
  return *link;
}

TEST(FormPrefix, APrefixReadFromAFormHoldsForTheWholeFormAndIsWrittenBackWhereItWas) {
  testing_support::TScopedUrlBase base;
  auto form = Read(kForm);
  EXPECT_EQ(Link(*form, "Secure").Url(), "https://secure.example.org");
  EXPECT_EQ(Link(*form, "Files").CustomPrefix(), "https://");
  // Written back once, on the link that shows it, and read back the same.
  const std::string saved = vcl::WriteComponentToText(*form);
  const std::string stored = "CustomPrefix = 'https://'";
  const std::size_t at = saved.find(stored);
  ASSERT_NE(at, std::string::npos) << saved;
  EXPECT_EQ(saved.find(stored, at + 1), std::string::npos) << saved;
  EXPECT_LT(at, saved.find("object Home")) << saved;
  form = Read(saved);
  EXPECT_EQ(vcl::WriteComponentToText(*form), saved);
}

TEST(FormPrefix, ALinkMadeInCodeOrTheFirstLinkOfAnotherFormStartsItAfresh) {
  testing_support::TScopedUrlBase base;
  auto form = Read(kForm);
  {
    auto* made = new TUrlLabel(form.get());  // the form is no longer being read
    EXPECT_EQ(LinkPrefix(ltCustom), "");
    delete made;
  }
  form = Read(kForm);
  ASSERT_EQ(LinkPrefix(ltCustom), "https://");
  // Another form, read without a prefix, starts it afresh with its first link.
  std::string plain = kForm;
  plain.erase(plain.find("    CustomPrefix"),
              std::string("    CustomPrefix = 'https://'\n").size());
  auto other = Read(plain);
  EXPECT_EQ(Link(*other, "Secure").Url(), "secure.example.org");
  EXPECT_EQ(Link(*form, "Secure").Url(), "secure.example.org");  // one value for the process
  EXPECT_EQ(vcl::WriteComponentToText(*other).find("CustomPrefix"), std::string::npos);
}

TEST(FormPrefix, PlacingAnotherLinkOnAFormBeingDesignedKeepsThePrefix) {
  testing_support::TScopedUrlBase base;
  vcl::TForm designed(nullptr);
  designed.SetDesigning(true);
  const vcl::TClassInfo& cls = TUrlLabel::StaticClassInfo();
  auto* first = static_cast<TUrlLabel*>(cls.CreateInstance(&designed));
  first->setLinkType(ltCustom);
  first->setCustomPrefix("https://");
  first->setCaption("secure.example.org");
  auto* second = static_cast<TUrlLabel*>(cls.CreateInstance(&designed));
  EXPECT_EQ(first->Url(), "https://secure.example.org");
  EXPECT_EQ(second->CustomPrefix(), "https://");
  // The first link of another designed form starts it afresh, as a new form should.
  vcl::TForm next(nullptr);
  next.SetDesigning(true);
  cls.CreateInstance(&next);
  EXPECT_EQ(first->Url(), "secure.example.org");
}

}  // namespace
