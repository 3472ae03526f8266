// The link control: defaults, setter rules, the shared custom prefix, the
// picture setter, lifecycle, and streaming through text form files.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "support/urllabel_support.h"
#include "vcl/forms.h"
#include "vcl/textform.h"
#include "vcl/typinfo.h"

using namespace urllabel;
using testing_support::CallLog;
using testing_support::Entries;
using testing_support::LoadAs;
using testing_support::TScopedUrlBase;
using testing_support::TSpyLabel;
using Strings = std::vector<std::string>;

namespace {

// Each test gets its own registry, and its spies are owned by owner and all log into log.
class Control : public ::testing::Test {
 protected:
  TSpyLabel* Make(const std::string& tag = "l") { return new TSpyLabel(&owner, &log, tag); }
  TScopedUrlBase base;
  CallLog log;
  vcl::TComponent owner{nullptr};
};

// Only the top-left pixel is set, since that is the pixel the bitmap setter takes as the
// transparent colour. A zero width or height skips it.
std::unique_ptr<vcl::TBitmap> Picture(int w, int h, vcl::TColor topLeft) {
  auto b = std::make_unique<vcl::TBitmap>();
  b->SetSize(w, h);
  if (w > 0 && h > 0) b->setPixel(0, 0, topLeft);
  return b;
}

}  // namespace

// Defaults of a newly constructed control, before it has loaded or reached the registry.
TEST_F(Control, NewControlHasItsDefaults) {
  TUrlLabel* l = Make();
  EXPECT_EQ(l->BoundsRect(), (vcl::TRect{20, 20, 120, 33}));
  EXPECT_TRUE(l->Transparent());
  EXPECT_FALSE(l->ControlStyle().Contains(vcl::csOpaque));
  EXPECT_TRUE(l->AutoSize());
  EXPECT_EQ(l->LinkType(), ltEmail);
  EXPECT_FALSE(l->Visited());
  EXPECT_EQ(l->LinkColor(), 0xFF0000);
  EXPECT_EQ(l->VisitedColor(), 0x800080);
  EXPECT_TRUE(l->ShowHint());
  EXPECT_EQ(l->Cursor(), -21);
  EXPECT_EQ(l->MenuItems().ToBits(), 15);
  EXPECT_EQ(l->LinkLayout(), llyText);
  EXPECT_TRUE(l->Bitmap()->Empty());
  EXPECT_EQ(l->TransparentColor(), 0x1FFFFFFF);
  EXPECT_EQ(l->Alias(), "");
  EXPECT_EQ(l->CustomPrefix(), "");
  EXPECT_NE(l->getPopupMenu(), nullptr);
  EXPECT_EQ(l->getPopupMenu()->Items()->Count(), 0);
  EXPECT_EQ(l->About(), nullptr);
}

// Every ordinal property with a recorded default must equal the constructed value. At least 12
// such properties are compared.
TEST_F(Control, RecordedDefaultsAgreeWithTheConstructor) {
  TUrlLabel* l = Make();
  const auto& info = TUrlLabel::StaticClassInfo();
  int checked = 0;
  for (const vcl::TPropInfo* p : info.Properties()) {
    if (!p->Default || !p->IsOrdinal()) continue;
    // The hand is set on purpose, so forms always store the cursor; and
    // setting ShowHint takes the control off its parent's hint setting.
    if (p->Name == "Cursor" || p->Name == "ParentShowHint") continue;
    EXPECT_EQ(p->GetOrd(*l), *p->Default) << p->Name;
    ++checked;
  }
  EXPECT_GE(checked, 12);
  // The recorded Cursor default of 0 differs from the constructed cursor, so the cursor is always
  // written.
  EXPECT_EQ(info.FindProperty("Cursor")->Default, 0);
  // Properties with no recorded default are stored by their kind's rule.
  for (const char* name : {"MenuItems", "ShowHint", "Alias", "CustomPrefix", "Bitmap", "Caption"})
    EXPECT_FALSE(info.FindProperty(name)->Default.has_value()) << name;
}

// The published properties, compared as a list in the order the class info reports them.
TEST_F(Control, PublishedPropertiesInTheirOrder) {
  Strings names;
  for (const vcl::TPropInfo* p : TUrlLabel::StaticClassInfo().Properties())
    names.push_back(p->Name);
  const Strings expected{"Name",
                         "Tag",
                         "Left",
                         "Top",
                         "Width",
                         "Height",
                         "Hint",
                         "About",
                         "Alias",
                         "AutoSize",
                         "LinkType",
                         "Transparent",
                         "LinkColor",
                         "VisitedColor",
                         "Visited",
                         "OnBeforeExecuted",
                         "OnExecute",
                         "OnAfterExecuted",
                         "CustomPrefix",
                         "MenuItems",
                         "LinkLayout",
                         "Bitmap",
                         "TransparentColor",
                         "DragCursor",
                         "DragMode",
                         "Enabled",
                         "Align",
                         "OnDblClick",
                         "OnDragDrop",
                         "OnDragOver",
                         "OnEndDrag",
                         "OnMouseMove",
                         "OnMouseUp",
                         "OnStartDrag",
                         "ShowHint",
                         "ParentShowHint",
                         "ParentColor",
                         "ParentFont",
                         "Font",
                         "Visible",
                         "Color",
                         "Cursor",
                         "Caption"};
  EXPECT_EQ(names, expected);
}

// Each row: a setter call with a value different from the current one, and
// whether it repaints while loading.
struct SetterCase {
  const char* name;
  std::function<void(TUrlLabel&)> set;
  // False means a change made while loading does not repaint. Only Visited and LinkLayout repaint
  // then.
  bool repaintsWhileLoading;
};

TEST_F(Control, SettersRepaintOnChangeAndMostlyNotWhileLoading) {
  const SetterCase cases[] = {
      {"Transparent", [](TUrlLabel& l) { l.setTransparent(!l.Transparent()); }, false},
      {"AutoSize", [](TUrlLabel& l) { l.setAutoSize(!l.AutoSize()); }, false},
      {"LinkType", [](TUrlLabel& l) { l.setLinkType(l.LinkType() == ltHttp ? ltFtp : ltHttp); },
       false},
      {"LinkColor", [](TUrlLabel& l) { l.setLinkColor(l.LinkColor() + 1); }, false},
      {"VisitedColor", [](TUrlLabel& l) { l.setVisitedColor(l.VisitedColor() + 1); }, false},
      {"Visited", [](TUrlLabel& l) { l.setVisited(!l.Visited()); }, true},
      {"LinkLayout",
       [](TUrlLabel& l) { l.setLinkLayout(l.LinkLayout() == llyText ? llyBitmap : llyText); },
       true},
      {"Alias", [](TUrlLabel& l) { l.setAlias(l.Alias() + "x"); }, false},
      {"Caption", [](TUrlLabel& l) { l.setCaption(l.Caption() + "x"); }, false},
  };
  for (const auto& c : cases) {
    for (bool loading : {false, true}) {
      TSpyLabel* l = Make();
      l->SetDesigning(true);  // keeps the registry out: only the control's own repaint counts
      if (loading) l->BeginLoading();
      l->invalidates = 0;
      c.set(*l);
      // Outside loading every change repaints exactly once. While loading the count is one or
      // zero, as the row says.
      const int expected = loading ? (c.repaintsWhileLoading ? 1 : 0) : 1;
      EXPECT_EQ(l->invalidates, expected) << c.name << (loading ? " while loading" : "");
    }
  }
}

// The control is loaded first, so it is attached and its caption is in the registry's list of
// other addresses.
TEST_F(Control, WritingTheCurrentValueDoesNothingExceptForCaptionAndBitmap) {
  TSpyLabel* l = Make();
  LoadAs(*l, "same", false);
  l->invalidates = 0;
  l->setTransparent(l->Transparent());
  l->setAutoSize(l->AutoSize());
  l->setLinkType(l->LinkType());
  l->setLinkColor(l->LinkColor());
  l->setVisitedColor(l->VisitedColor());
  l->setVisited(l->Visited());
  l->setLinkLayout(l->LinkLayout());
  l->setTransparentColor(l->TransparentColor());
  l->setAlias(l->Alias());
  l->setMenuItems(l->MenuItems());
  l->setCustomPrefix(l->CustomPrefix());
  EXPECT_EQ(l->invalidates, 0);
  // The same caption still goes to the registry, which moves the address to
  // the end of its list and repaints.
  base->OtherUrls()->Add("later");
  l->setCaption("same");
  EXPECT_EQ(Entries(*base->OtherUrls()), (Strings{"later", "same"}));
  EXPECT_EQ(l->invalidates, 2);  // the registry's request, then the setter's
  vcl::TBitmap empty;
  l->invalidates = 0;
  // A bitmap repaints even when it is empty and the control already shows none.
  l->setBitmap(&empty);
  EXPECT_GE(l->invalidates, 1);
}

// Without a picture, changing the transparent colour does not repaint. With one, it repaints once,
// even while loading.
TEST_F(Control, TransparentColorRepaintsOnlyWithAPicture) {
  TSpyLabel* l = Make();
  l->invalidates = 0;
  l->setTransparentColor(vcl::clRed);
  EXPECT_EQ(l->invalidates, 0);
  auto pic = Picture(4, 3, vcl::clLime);
  l->setBitmap(pic.get());
  l->BeginLoading();  // also while loading
  l->invalidates = 0;
  l->setTransparentColor(vcl::clAqua);
  EXPECT_EQ(l->invalidates, 1);
}

// The custom prefix is held once for the process. A setter repaints only its own control, and only
// when that control is of the custom kind.
TEST_F(Control, CustomPrefixIsOneValueForTheProcess) {
  TSpyLabel* a = Make("a");
  TSpyLabel* b = Make("b");
  a->setLinkType(ltCustom);
  b->setLinkType(ltHttp);
  a->invalidates = b->invalidates = 0;
  b->setCustomPrefix("x-app:");
  EXPECT_EQ(a->CustomPrefix(), "x-app:");
  // With an empty caption the URL is the shared prefix alone.
  EXPECT_EQ(a->Url(), "x-app:");
  EXPECT_EQ(b->invalidates, 0);  // not of the custom kind
  a->setCustomPrefix("y:");
  // Only a's setter call repaints a: b's earlier call did not.
  EXPECT_EQ(a->invalidates, 1);
  EXPECT_EQ(b->invalidates, 0);  // other controls wait for their next paint
  Make("c");                     // every construction empties it for everyone
  EXPECT_EQ(a->CustomPrefix(), "");
  EXPECT_EQ(b->CustomPrefix(), "");
}

// The limit counts UTF-8 characters, not bytes. 25 ASCII characters keep the first 20, and 24
// two-byte characters keep 20 characters, 40 bytes, never half of one.
TEST_F(Control, CustomPrefixIsCutToTwentyCharactersNeverInsideOne) {
  TUrlLabel* l = Make();
  l->setCustomPrefix("abcdefghijklmnopqrstuvwxy");  // 25
  EXPECT_EQ(l->CustomPrefix(), "abcdefghijklmnopqrst");
  l->setCustomPrefix("abcdefghijklmnopqrstuvwxy");  // compared with the cut value: stored again
  EXPECT_EQ(l->CustomPrefix(), "abcdefghijklmnopqrst");
  l->setCustomPrefix("äöüäöüäöüäöüäöüäöüäöüäöü");  // 24 two-byte characters
  EXPECT_EQ(l->CustomPrefix(), "äöüäöüäöüäöüäöüäöüäö");
  EXPECT_EQ(vcl::Utf8Length(l->CustomPrefix()), 20u);
}

// The table entry is checked in a child process, where no control has been constructed. It holds
// 21 spaces until the first construction empties it.
TEST(CustomPrefixTable, StartsAsTwentyOneSpacesBeforeAnyControlExists) {
  // Runs in a freshly started child so that no earlier test's controls have touched it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        InitializeModule();
        const bool fresh = LinkPrefix(ltCustom) == std::string(21, ' ');
        TUrlLabel l(nullptr);
        std::exit(fresh && LinkPrefix(ltCustom).empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// Each kind's prefix and service name from the module's tables.
TEST(LinkTables, PrefixesAndServiceNames) {
  const struct {
    TLinkType kind;
    const char* prefix;
    const char* service;
  } rows[] = {
      {ltEmail, "mailto:", "Email Service"},
      {ltFile, "file://", "Local File Service"},
      {ltGopher, "gopher://", "Gopher Service"},
      {ltHttp, "http://", "Hypertext Transport Protocol (HTTP)"},
      {ltNews, "news:", "Newsgroups (News)"},
      {ltWais, "wais:", "WAIS Service"},
      {ltTelnet, "telnet:", "Telnet Service"},
      {ltFtp, "ftp://", "File Transfer Protocol (FTP)"},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(LinkPrefix(r.kind), r.prefix);
    EXPECT_EQ(LinkServiceName(r.kind), r.service);
  }
  EXPECT_EQ(LinkServiceName(ltCustom), "Customer Service");
  // ComposeUrl prepends the prefix and keeps the caption as written, backslashes included. An
  // empty caption gives the prefix alone.
  EXPECT_EQ(ComposeUrl(ltFile, "C:\\docs\\a.txt"), "file://C:\\docs\\a.txt");
  EXPECT_EQ(ComposeUrl(ltHttp, ""), "http://");
}

// With AutoSize and Transparent both off, a picture still switches to picture layout, forces
// transparency, resizes the client area to the picture and takes its top-left pixel as the
// transparent colour.
TEST_F(Control, BitmapSetterResizesAndTakesTheTopLeftColourWhateverAutoSizeSays) {
  TSpyLabel* l = Make();
  l->setAutoSize(false);
  l->setTransparent(false);
  auto pic = Picture(40, 30, vcl::clLime);
  l->setBitmap(pic.get());
  EXPECT_EQ(l->LinkLayout(), llyBitmap);
  EXPECT_TRUE(l->Transparent());
  EXPECT_FALSE(l->ControlStyle().Contains(vcl::csOpaque));
  EXPECT_EQ(l->ClientWidth(), 40);
  EXPECT_EQ(l->ClientHeight(), 30);
  EXPECT_EQ(l->TransparentColor(), vcl::clLime);
  pic->setPixel(0, 0, vcl::clRed);  // the control keeps its own copy
  EXPECT_EQ(l->Bitmap()->Pixel(0, 0), vcl::clLime);

  // An empty picture switches layout and forces transparency but keeps the default bounds. nullptr
  // leaves an empty bitmap.
  TSpyLabel* e = Make("e");
  e->setTransparent(false);
  vcl::TBitmap empty;
  e->setBitmap(&empty);
  EXPECT_EQ(e->LinkLayout(), llyBitmap);
  EXPECT_TRUE(e->Transparent());
  EXPECT_EQ(e->BoundsRect(), (vcl::TRect{20, 20, 120, 33}));  // size unchanged
  e->setBitmap(nullptr);
  EXPECT_TRUE(e->Bitmap()->Empty());
}

// Turning AutoSize back on in picture layout resizes the control from 10 by 10 to the 50 by 20
// picture.
TEST_F(Control, AutoSizeOnInPictureLayoutTakesThePictureSize) {
  TUrlLabel* l = Make();
  auto pic = Picture(50, 20, vcl::clWhite);
  l->setBitmap(pic.get());
  l->setAutoSize(false);
  l->SetBounds(0, 0, 10, 10);
  l->setAutoSize(true);
  EXPECT_EQ(l->ClientWidth(), 50);
  EXPECT_EQ(l->ClientHeight(), 20);
}

// The hint set while loading is kept as the user hint when Loaded runs, and Loaded also attaches
// the control and registers the caption as an address that has not been visited.
TEST_F(Control, LoadedSavesTheDesignersHintAttachesAndReappliesTheCaption) {
  TSpyLabel* l = Make();
  l->BeginLoading();
  l->setHint("designer's hint");
  l->setCaption("addr");
  log.Clear();
  l->Loaded();
  EXPECT_EQ(l->UserHint(), "designer's hint");
  EXPECT_TRUE(base->IsAttached(l));
  EXPECT_EQ(Entries(*base->OtherUrls()), Strings{"addr"});
  EXPECT_FALSE(l->IsLoading());
}

// ---- form files ------------------------------------------------------------

namespace {
// Builds a text form with one http link for each pair. The Visited line is written only when the
// flag is true, and both menu items are set.
std::string FormText(const std::string& formName,
                     const std::vector<std::pair<std::string, bool>>& links) {
  std::string t = "object " + formName + ": TForm\n";
  int i = 0;
  for (const auto& [caption, visited] : links) {
    t += "  object Link" + std::to_string(++i) + ": TUrlLabel\n";
    t += "    LinkType = ltHttp\n";
    if (visited) t += "    Visited = True\n";
    t += "    MenuItems = [lmnuOpen, lmnuProperty]\n";
    t += "    Caption = '" + caption + "'\n";
    t += "  end\n";
  }
  return t + "end\n";
}
}  // namespace

// a.org and A.ORG count as one address. In either load order the visited flag from one form
// reaches the matching link in the other, so only c.org stays unvisited.
TEST_F(Control, TwoFormsSharingAddressesAgreeInEitherLoadOrder) {
  const std::string first = FormText("FormA", {{"a.org", true}, {"b.org", false}});
  const std::string second =
      FormText("FormB", {{"b.org", true}, {"A.ORG", false}, {"c.org", false}});
  for (bool swap : {false, true}) {
    // A nested registry for each order, so the two passes share no state. Its destructor puts back
    // the fixture's registry.
    TScopedUrlBase own;
    std::unique_ptr<vcl::TComponent> f1(vcl::ReadComponentFromText(swap ? second : first, nullptr));
    std::unique_ptr<vcl::TComponent> f2(vcl::ReadComponentFromText(swap ? first : second, nullptr));
    for (auto* f : {f1.get(), f2.get()}) {
      for (int i = 0; i < f->ComponentCount(); ++i) {
        auto* l = dynamic_cast<TUrlLabel*>(f->Components(i));
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->Visited(), l->Caption() != "c.org") << l->Caption() << " swap=" << swap;
        EXPECT_TRUE(own->IsAttached(l));
        EXPECT_EQ(l->MenuItems(), (TLinkMenuItems{lmnuOpen, lmnuProperty}));
        EXPECT_EQ(l->LinkType(), ltHttp);
      }
    }
    EXPECT_EQ(own->VisitedUrlList()->Count(), 2) << swap;
    EXPECT_EQ(own->OtherUrls()->Count(), 1) << swap;
    EXPECT_EQ((*own->OtherUrls())[0], "c.org");
    // Freeing both forms detaches every link and leaves both address lists empty.
    f1.reset();
    f2.reset();
    EXPECT_EQ(own->ControlCount(), 0);
    EXPECT_EQ(own->VisitedUrlList()->Count() + own->OtherUrls()->Count(), 0);
  }
}

// A form with one custom-kind link with a picture is written to text, read back and written again.
TEST_F(Control, WrittenFormReadsBackWithEqualProperties) {
  vcl::TForm form(nullptr);
  form.setName("Form1");
  auto* l = new TUrlLabel(&form);
  l->setName("Pic");
  l->setParent(&form);
  l->setLinkType(ltCustom);
  l->setCustomPrefix("app:");
  l->setAlias("Alias & more");
  l->setMenuItems({lmnuCopyUrl});
  l->setLinkColor(vcl::clRed);
  l->setCaption("x'y\"z");
  auto pic = Picture(3, 2, vcl::clYellow);
  l->setBitmap(pic.get());
  const std::string text = vcl::WriteComponentToText(form);
  // MenuItems and Cursor are written, while the default AutoSize is left out.
  EXPECT_NE(text.find("MenuItems = [lmnuCopyUrl]"), std::string::npos) << text;
  EXPECT_NE(text.find("Cursor = crHandPoint"), std::string::npos) << text;
  EXPECT_EQ(text.find("AutoSize"), std::string::npos) << "default values are not stored\n" << text;

  std::unique_ptr<vcl::TComponent> back(vcl::ReadComponentFromText(text, nullptr));
  auto* r = dynamic_cast<TUrlLabel*>(back->FindComponent("Pic"));
  ASSERT_NE(r, nullptr);
  // Ordinal and string properties must come back equal. Name is not compared as a string.
  for (const vcl::TPropInfo* p : TUrlLabel::StaticClassInfo().Properties()) {
    if (p->IsOrdinal()) {
      EXPECT_EQ(p->GetOrd(*r), p->GetOrd(*l)) << p->Name;
    }
    if (p->Kind == vcl::TTypeKind::tkString && p->Name != "Name") {
      EXPECT_EQ(p->GetStr(*r), p->GetStr(*l)) << p->Name;
    }
  }
  EXPECT_EQ(r->Bitmap()->Width(), 3);
  EXPECT_EQ(r->Bitmap()->Pixel(0, 0), vcl::clYellow);
  // A form streamed back writes the same text again.
  EXPECT_EQ(vcl::WriteComponentToText(*back), text);
}
