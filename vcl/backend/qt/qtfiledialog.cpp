// The open-file dialog: Qt's own file dialog, showing the files a filter
// stands for on this platform and taking names the way this platform names
// programs.

#include <QFileDialog>
#include <QFileSystemModel>
#include <QSortFilterProxyModel>
#include <vector>

#include "qtbackend.h"
#include "qtconvert.h"
#include "vcl/dialogs.h"

namespace vcl::qt {

namespace {

// Lists folders and, while the chosen filter stands for programs, only the
// files that may be run; name patterns cannot say that.
class TProgramsOnlyModel : public QSortFilterProxyModel {
 public:
  void SetProgramsOnly(bool value) {
    if (FProgramsOnly == value) return;
    FProgramsOnly = value;
    invalidateFilter();
  }

 protected:
  bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
    if (!FProgramsOnly) return true;
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (files == nullptr) return true;
    const QModelIndex index = files->index(row, 0, parent);
    if (files->isDir(index)) return true;
    const QFileInfo info = files->fileInfo(index);
    return info.isFile() && info.isExecutable();
  }

 private:
  bool FProgramsOnly = false;
};

// "Applications (*)": the dialog hides the bracketed patterns, which it
// still needs to list names.
QString NameFilterFor(const TPlatformFilter& filter) {
  std::string patterns;
  for (const std::string& p : filter.Patterns) patterns += (patterns.empty() ? "" : " ") + p;
  return ToQString(filter.Description + " (" + patterns + ")");
}

}  // namespace

bool TQtBackend::ExecuteOpenDialog(TOpenDialog& dialog) {
  if (!CanAskUser()) {
    SayNoDisplay("the file dialog \"" + dialog.Title() + "\" is cancelled");
    return false;
  }
  std::vector<TPlatformFilter> filters;
  for (const TFilterEntry& f : ParseFilter(dialog.Filter())) filters.push_back(ForThisPlatform(f));
  QFileDialog box(nullptr, ToQString(dialog.Title()));
  // Qt's own dialog: the same everywhere, and it takes the model below.
  box.setOption(QFileDialog::DontUseNativeDialog);
  box.setOption(QFileDialog::HideNameFilterDetails);
  box.setAcceptMode(QFileDialog::AcceptOpen);
  // Any name may be typed: a program's bare name is looked up on PATH, and
  // what the options refuse is refused below, saying why.
  box.setFileMode(QFileDialog::AnyFile);
  // The dialog takes the model as its child.
  auto* shown = new TProgramsOnlyModel;
  box.setProxyModel(shown);
  QStringList names;
  for (const TPlatformFilter& f : filters) names << NameFilterFor(f);
  if (!names.isEmpty()) {
    const int start = dialog.StartFilter();
    box.setNameFilters(names);
    box.selectNameFilter(names[start]);
    shown->SetProgramsOnly(filters[static_cast<std::size_t>(start)].ProgramsOnly);
    QObject::connect(&box, &QFileDialog::filterSelected, &box, [&, shown](const QString& name) {
      const qsizetype at = names.indexOf(name);
      shown->SetProgramsOnly(at >= 0 && filters[static_cast<std::size_t>(at)].ProgramsOnly);
    });
  }
  if (!dialog.InitialDir().empty()) box.setDirectory(ToQString(dialog.InitialDir()));
  if (!dialog.FileName().empty()) box.selectFile(ToQString(dialog.FileName()));
  for (;;) {
    DriveSoon(&box);
    if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty()) return false;
    // Qt gives the typed name inside the folder shown; the name as typed
    // decides whether PATH is searched.
    const QFileInfo picked(box.selectedFiles().first());
    const QString folder = box.directory().absolutePath();
    const bool inFolder = picked.absolutePath() == folder;
    const TOpenDialog::TChoice choice =
        dialog.Choose(ToStd(inFolder ? picked.fileName() : picked.absoluteFilePath()),
                      inFolder ? ToStd(folder) : std::string());
    if (!choice.Refusal.empty()) {
      // The dialog opens again where it was, after the user has read why.
      TMessageBoxRequest request;
      request.Caption = dialog.Title();
      request.Text = choice.FileName + "\n" + choice.Refusal + ".";
      request.Icon = TMessageIcon::Warning;
      MessageBox(request);
      continue;
    }
    dialog.setFileName(choice.FileName);
    return true;
  }
}

}  // namespace vcl::qt
