// What graphic controls tell assistive technology of themselves: a label its
// shown text and the control it labels, a picture its hint or its name (or
// nothing: decoration), an etched line that it separates. On the recording
// backend, which notes what the platform is told changed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/recording_backend.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/stdctrls.h"

using namespace vcl;

namespace {

class AccessibleInfo : public ::testing::Test {
 protected:
  template <class T>
  T* Add() {
    auto* c = new T(&form);
    c->setParent(&form);
    return c;
  }
  std::vector<TAccessibleChange> NotesOf(const TControl* c) const {
    std::vector<TAccessibleChange> out;
    for (const auto& n : backend.AccessibilityNotes)
      if (n.Control == c) out.push_back(n.Change);
    return out;
  }
  TRecordingBackend backend;
  TScopedBackend use{backend};
  TForm form{nullptr};
};

}  // namespace

TEST_F(AccessibleInfo, ALabelIsStaticTextNamedAsShownAndLabelsItsFocusControl) {
  auto* combo = Add<TComboBox>();
  auto* label = Add<TLabel>();
  const struct {
    const char* caption;
    const char* name;
  } cases[] = {{"&Open with:", "Open with:"}, {"Tom && Jerry", "Tom & Jerry"}, {"", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    label->setCaption(c.caption);
    const TAccessibleInfo info = label->AccessibleInfo();
    EXPECT_EQ(info.Role, TAccessibleRole::StaticText);
    EXPECT_EQ(info.Name, c.name);
    EXPECT_FALSE(info.Focusable);
  }
  EXPECT_EQ(label->AccessibleInfo().LabelFor, nullptr);
  label->setFocusControl(combo);
  EXPECT_EQ(label->AccessibleInfo().LabelFor, combo);
  // A new caption is a new name, and the platform hears of it.
  backend.AccessibilityNotes.clear();
  label->setCaption("&Program:");
  EXPECT_EQ(NotesOf(label), std::vector<TAccessibleChange>{TAccessibleChange::Name});
  // The control it labelled gone, it labels nothing.
  delete combo;
  EXPECT_EQ(label->AccessibleInfo().LabelFor, nullptr);
}

TEST_F(AccessibleInfo, APictureIsNamedByItsHintOrItsNameOrIsDecoration) {
  auto* image = Add<TImage>();
  EXPECT_EQ(image->AccessibleInfo().Role, TAccessibleRole::None);
  image->setAccessibleName("Globe");
  EXPECT_EQ(image->AccessibleInfo().Role, TAccessibleRole::Graphic);
  EXPECT_EQ(image->AccessibleInfo().Name, "Globe");
  // The hint's short part, before '|', wins.
  image->setHint("Our globe|The whole world, turning");
  EXPECT_EQ(image->AccessibleInfo().Name, "Our globe");
}

TEST_F(AccessibleInfo, AnEtchedLineIsASeparatorAndAFrameSaysNothing) {
  auto* bevel = Add<TBevel>();
  const struct {
    TBevelShape shape;
    TAccessibleRole role;
  } cases[] = {
      {bsBox, TAccessibleRole::None},           {bsFrame, TAccessibleRole::None},
      {bsTopLine, TAccessibleRole::Separator},  {bsBottomLine, TAccessibleRole::Separator},
      {bsLeftLine, TAccessibleRole::Separator}, {bsRightLine, TAccessibleRole::Separator},
      {bsSpacer, TAccessibleRole::None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.shape));
    bevel->setShape(c.shape);
    EXPECT_EQ(bevel->AccessibleInfo().Role, c.role);
  }
}
