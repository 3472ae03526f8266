// One QApplication for all Qt backend tests, and a watchdog over every modal
// window they open.

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <string>

#include "qtconvert.h"
#include "vcl/qt/qtapp.h"
#include "vcl/qt/qttesting.h"

namespace {

// A modal window (a form, dialog, message box or menu) that is still open a
// few seconds after it was shown is one that its test failed to answer: its
// modal loop would wait for the test harness's timeout. The watchdog closes
// it, which ends the loop, and fails the test that opened it.
class TModalWatchdog : public QObject {
 public:
  static constexpr int kSeconds = 5;

  // Timers armed in a test that has ended judge nothing.
  void TestEnded() { ++FTest; }

  bool eventFilter(QObject* object, QEvent* event) override {
    if (!object->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(object);
    if (!w->isWindow()) return false;
    if (event->type() == QEvent::Show && (w->isModal() || w->windowType() == Qt::Popup)) {
      const unsigned shown = ++FShows;
      w->setProperty(kShownProperty, shown);
      Arm(w, shown);
    } else if (event->type() == QEvent::Hide) {
      w->setProperty(kShownProperty, QVariant());
    }
    return false;
  }

 private:
  static constexpr const char* kShownProperty = "urllabelTestModalShown";

  static std::string Describe(const QWidget& w) {
    QString name = w.windowTitle();
    if (const auto* box = qobject_cast<const QMessageBox*>(&w); box != nullptr && name.isEmpty())
      name = box->text();
    return std::string(w.metaObject()->className()) + " \"" + name.toStdString() + "\"";
  }

  void Arm(QWidget* w, unsigned shown) {
    const unsigned test = FTest;
    QTimer::singleShot(kSeconds * 1000, w, [this, w, shown, test] { Expire(w, shown, test); });
  }

  void Expire(QWidget* w, unsigned shown, unsigned test) {
    if (test != FTest || !w->isVisible() || w->property(kShownProperty).toUInt() != shown) return;
    // A window opened from this one is what waits for an answer; its own
    // watchdog judges it, and this one looks again afterwards.
    QWidget* top = QApplication::activePopupWidget();
    if (top == nullptr) top = QApplication::activeModalWidget();
    if (top != nullptr && top != w && top->isVisible()) {
      Arm(w, shown);
      return;
    }
    ADD_FAILURE() << "The modal window " << Describe(*w) << " was still open " << kSeconds
                  << " s after it was shown: the watchdog closed it. The test did not answer "
                     "it, or what it sent the window was not taken.";
    QPointer<QWidget> guard = w;
    w->close();
    if (guard && guard->isVisible()) guard->hide();
  }

  unsigned FShows = 0;
  unsigned FTest = 0;
};

class TWatchdogListener : public ::testing::EmptyTestEventListener {
 public:
  explicit TWatchdogListener(TModalWatchdog& watchdog) : FWatchdog(watchdog) {}
  void OnTestEnd(const ::testing::TestInfo&) override { FWatchdog.TestEnded(); }

 private:
  TModalWatchdog& FWatchdog;
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  vcl::qt::TQtApplication app(argc, argv);
  TModalWatchdog watchdog;
  QApplication::instance()->installEventFilter(&watchdog);
  // The listener list owns the listener.
  ::testing::UnitTest::GetInstance()->listeners().Append(new TWatchdogListener(watchdog));
  const int result = RUN_ALL_TESTS();
  QApplication::instance()->removeEventFilter(&watchdog);
  return result;
}
