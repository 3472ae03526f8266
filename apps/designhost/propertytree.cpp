/*
 * Shows the designer's flat row list as a Qt tree and edits it. Each tree item keeps its row index
 * in column 0's UserRole and its path in column 1's UserRole. The delegate builds an editor for
 * each kind of row and hands typed values to Commit, which writes them through
 * TFormDesigner::SetRowValue. Rebuild remakes the items when the rows change and restores the open
 * paths, the current row and the scroll position. UpdateValues only refreshes the shown values.
 * FUpdating keeps the tree's signal handlers from reacting to the view's own changes, and
 * FCommitting postpones a Rebuild asked for during a write until the write has finished.
 */
#include "propertytree.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <functional>

#include "formdesigner.h"
#include "vcl/graphics.h"
#include "vcl/sysutils.h"

namespace designhost {

namespace {

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// A small square of the colour a colour row names; null for none.
QIcon Swatch(const std::string& value) {
  // A named colour is tried first, then "$" followed by hexadecimal digits. For example, "$0000FF"
  // parses to 0xFF. Text that fits neither gives no swatch.
  std::optional<vcl::TColor> color = vcl::IdentToColor(value);
  if (!color && !value.empty() && value[0] == '$') {
    bool ok = false;
    const uint v = QString::fromStdString(value.substr(1)).toUInt(&ok, 16);
    if (ok) color = static_cast<vcl::TColor>(v);
  }
  if (!color || *color == vcl::clNone || *color == vcl::clDefault) return {};
  const vcl::TColor rgb = vcl::ColorToRGB(*color);
  QPixmap pixmap(12, 12);
  // The low byte of the RGB value is red and the third byte is blue: 0x0000FF fills the square
  // with red.
  pixmap.fill(QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF));
  // Draws an outline inside the 12x12 square; the temporary painter finishes at the end of the
  // statement.
  QPainter(&pixmap).drawRect(0, 0, 11, 11);
  return QIcon(pixmap);
}

// A read-only value with a "..." button beside it.
QWidget* ButtonEditor(QWidget* parent, const QString& value, const QString& what,
                      std::function<void()> onPress) {
  auto* box = new QWidget(parent);
  box->setAutoFillBackground(true);
  auto* layout = new QHBoxLayout(box);
  layout->setContentsMargins(2, 0, 0, 0);
  layout->setSpacing(2);
  auto* label = new QLabel(value, box);
  layout->addWidget(label, 1);
  auto* button = new QToolButton(box);
  button->setText("...");
  button->setObjectName("valueButton");
  button->setAccessibleName(what);
  button->setToolTip(what);
  // The connection belongs to the box, so it goes away with the box. The delayed call holds its
  // own copy of onPress.
  QObject::connect(button, &QToolButton::clicked, box, [onPress = std::move(onPress)] {
    // After the click has finished: the dialog it opens may close the editor.
    QTimer::singleShot(0, [onPress] { onPress(); });
  });
  layout->addWidget(button);
  // Focus given to the editor lands on the button, so the keyboard can press it.
  box->setFocusProxy(button);
  return box;
}

}  // namespace

// ---- the delegate: one editor per kind of value ----------------------------------

class TInspectorDelegate : public QStyledItemDelegate {
 public:
  TInspectorDelegate(TInspectorView& view, TFormDesigner& designer)
      : QStyledItemDelegate(&view), FView(view), FDesigner(designer) {}

  // Editors exist only in the value column and only for items that carry a row index. const_cast
  // lets a lambda emit commitData, which is not a const member.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                        const QModelIndex& index) const override {
    const int r = Row(index);
    if (index.column() != 1 || r < 0) return nullptr;
    const TInspectorRow& row = FDesigner.Rows()[static_cast<std::size_t>(r)];
    auto* self = const_cast<TInspectorDelegate*>(this);
    QWidget* editor = nullptr;
    switch (row.Kind) {
      case TRowKind::Event:
      case TRowKind::Object:
      case TRowKind::SetElement:
        // Events and objects cannot be typed over; a set element is edited through its check box
        // in the tree, not through an editor.
        return nullptr;
      case TRowKind::Dialog:
      case TRowKind::Picture: {
        TInspectorView* view = &FView;
        editor =
            ButtonEditor(parent, Q(row.Value),
                         Q((row.Kind == TRowKind::Picture ? "Load or clear " : "Open ") + row.Path),
                         [view, r] { view->PressButton(r); });
        break;
      }
      case TRowKind::Choice: {
        auto* combo = new QComboBox(parent);
        for (const std::string& v : row.Values) combo->addItem(Q(v));
        // A value may be picked or typed (a cursor also as a number); Enter
        // or leaving the field writes what was typed.
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        // Picking an entry writes it at once instead of waiting for the field to lose the focus.
        QObject::connect(combo, &QComboBox::activated, combo,
                         [self, combo] { Q_EMIT self->commitData(combo); });
        editor = combo;
        break;
      }
      case TRowKind::Color: {
        auto* box = new QWidget(parent);
        box->setAutoFillBackground(true);
        auto* layout = new QHBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(2);
        auto* combo = new QComboBox(box);
        combo->setObjectName("colorCombo");
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        for (const std::string& v : row.Values) combo->addItem(Swatch(v), Q(v));
        layout->addWidget(combo, 1);
        auto* button = new QToolButton(box);
        button->setText("...");
        button->setObjectName("valueButton");
        button->setAccessibleName(Q("Choose the colour of " + row.Path));
        button->setToolTip(button->accessibleName());
        TInspectorView* view = &FView;
        // Opens the host's colour dialog after the click has finished. The view is the context, so
        // the delayed call is dropped if the view is gone.
        QObject::connect(button, &QToolButton::clicked, box, [view, r] {
          QTimer::singleShot(0, view, [view, r] {
            if (view->OnColor) view->OnColor(r);
          });
        });
        layout->addWidget(button);
        // Commits the box itself; setModelData then finds the combo inside it.
        QObject::connect(combo, &QComboBox::activated, box,
                         [self, box] { Q_EMIT self->commitData(box); });
        box->setFocusProxy(combo);
        editor = box;
        break;
      }
      case TRowKind::Integer: {
        auto* edit = new QLineEdit(parent);
        // Decimal, or '$' and hexadecimal digits, as the form file writes them.
        edit->setValidator(new QRegularExpressionValidator(
            QRegularExpression(R"([-+]?\d{0,11}|\$[0-9A-Fa-f]{0,8})"), edit));
        editor = edit;
        break;
      }
      case TRowKind::Text:
      case TRowKind::Set: {
        auto* edit = new QLineEdit(parent);
        // An edit limit of zero or less leaves the field's default maximum length.
        if (row.Editor->GetEditLimit() > 0) edit->setMaxLength(row.Editor->GetEditLimit());
        editor = edit;
        break;
      }
    }
    // Each editor returned here reaches this line without a name of its own, so each is called
    // valueEditor.
    editor->setObjectName(editor->objectName().isEmpty() ? QString("valueEditor")
                                                         : editor->objectName());
    editor->setAccessibleName(Q(row.Path));
    // Runs after the parts are built, so the combo and button inside a box get the filter too.
    FView.GuardWheel(editor);
    return editor;
  }

  // The casts are tried in order: a line edit, a combo, a box holding a combo (colour), then a box
  // holding a label (dialog and picture).
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    const int r = Row(index);
    if (r < 0) return;
    const QString value = Q(FDesigner.Rows()[static_cast<std::size_t>(r)].Value);
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
      // Typing not yet committed stays as typed.
      if (!edit->isModified()) edit->setText(value);
    } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
      SetCombo(*combo, value);
    } else if (auto* inner = editor->findChild<QComboBox*>()) {
      SetCombo(*inner, value);
    } else if (auto* label = editor->findChild<QLabel*>()) {
      label->setText(value);
    }
  }

  // A line edit writes only when something was typed. A combo always writes its current text, and
  // SetRowValue drops it when it repeats a non-empty value. Dialog and picture boxes write
  // nothing.
  void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
    const int r = Row(index);
    if (r < 0) return;
    QString text;
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
      if (!edit->isModified()) return;  // nothing typed: nothing to write
      text = edit->text();
    } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
      text = combo->currentText();
    } else if (auto* inner = editor->findChild<QComboBox*>()) {
      text = inner->currentText();
    } else {
      return;
    }
    if (FView.Commit(r, text.toStdString())) {
      // On a refused value the field stays marked as modified, so setEditorData keeps what was
      // typed and leaving the field tries again.
      if (auto* edit = qobject_cast<QLineEdit*>(editor)) edit->setModified(false);
    }
  }

  // Tab leaves the inspector as it leaves any other pane, the value written
  // first, instead of walking to the next row's editor.
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
      if (tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        if (auto* editor = qobject_cast<QWidget*>(object)) Q_EMIT commitData(editor);
        FView.TabOut(*key);
        return true;
      }
    }
    return QStyledItemDelegate::eventFilter(object, event);
  }

  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override {
    if (event->type() != QEvent::ToolTip)
      return QStyledItemDelegate::helpEvent(event, view, option, index);
    // The whole value, where the column cuts it.
    const QString text = index.data().toString();
    const QRect rect = view->visualRect(index);
    const int needed = option.fontMetrics.horizontalAdvance(text) + 8 +
                       (index.data(Qt::DecorationRole).isNull() ? 0 : 18);
    if (!text.isEmpty() && needed > rect.width()) {
      QToolTip::showText(event->globalPos(), text, view, rect);
      return true;
    }
    QToolTip::hideText();
    event->ignore();
    return true;
  }

 private:
  // Reads the index from column 0 of the same row, so it works from either column; -1 when the
  // item carries none.
  static int Row(const QModelIndex& index) {
    const QVariant v = index.siblingAtColumn(0).data(Qt::UserRole);
    return v.isValid() ? v.toInt() : -1;
  }
  static void SetCombo(QComboBox& combo, const QString& value) {
    // When there is no exact match, the previous index stays, but the edit text still shows the
    // value.
    const int i = combo.findText(value);
    if (i >= 0) combo.setCurrentIndex(i);
    if (combo.isEditable()) {
      combo.setEditText(value);
      // Typing replaces the value, as it does in a text row's editor.
      combo.lineEdit()->selectAll();
    }
  }

  TInspectorView& FView;
  TFormDesigner& FDesigner;
};

// ---- the view ----------------------------------------------------------------------

TInspectorView::TInspectorView(TFormDesigner& designer, QWidget* parent)
    : QWidget(parent),
      FDesigner(designer),
      FHeading(new QLabel(this)),
      FFilter(new QLineEdit(this)),
      FTree(new QTreeWidget(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  QFont bold = FHeading->font();
  bold.setBold(true);
  FHeading->setFont(bold);
  FHeading->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(FHeading);
  FFilter->setPlaceholderText("Filter properties");
  FFilter->setAccessibleName("Filter properties");
  FFilter->setClearButtonEnabled(true);
  layout->addWidget(FFilter);
  FTree->setColumnCount(2);
  FTree->setHeaderLabels({"Property", "Value"});
  FTree->setAccessibleName("Properties");
  FTree->setAlternatingRowColors(true);
  FTree->setUniformRowHeights(true);
  FTree->setSelectionBehavior(QAbstractItemView::SelectRows);
  // AnyKeyPressed makes typing on a row open its editor with the keys typed.
  FTree->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                         QAbstractItemView::AnyKeyPressed);
  // The delegate is parented to the view and holds references to the view and the designer.
  FTree->setItemDelegate(new TInspectorDelegate(*this, FDesigner));
  FTree->header()->setStretchLastSection(true);
  FTree->header()->setSectionResizeMode(0, QHeaderView::Interactive);
  FTree->setColumnWidth(0, 150);
  layout->addWidget(FTree, 1);
  setFocusProxy(FTree);

  connect(FFilter, &QLineEdit::textChanged, this, [this] { ApplyFilter(); });
  // Enter in the filter edits the row it names (or the first one it shows):
  // a property is found and changed from the keyboard alone.
  connect(FFilter, &QLineEdit::returnPressed, this, [this] {
    // Walks the rows in tree order and skips rows that are hidden or cannot be edited. A path that
    // matches with case folded wins, for example "font.size" finds "Font.Size"; otherwise the
    // first row still shown is used.
    const std::string wanted = FFilter->text().trimmed().toStdString();
    int first = -1;
    for (std::size_t i = 0; i < FDesigner.Rows().size(); ++i) {
      QTreeWidgetItem* item = ItemOf(static_cast<int>(i));
      if (item == nullptr || item->isHidden() || !(item->flags() & Qt::ItemIsEditable)) continue;
      if (vcl::SameTextFolded(FDesigner.Rows()[i].Path, wanted)) {
        first = static_cast<int>(i);
        break;
      }
      if (first < 0) first = static_cast<int>(i);
    }
    if (first >= 0) EditRow(first);
  });
  connect(FTree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
    const int r = RowOf(item);
    // Open rows are remembered by path, not by index, so they stay open across rebuilds that
    // renumber the rows.
    if (!FUpdating && r >= 0) FOpenPaths.insert(FDesigner.Rows()[static_cast<std::size_t>(r)].Path);
  });
  connect(FTree, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) {
    const int r = RowOf(item);
    if (!FUpdating && r >= 0) FOpenPaths.erase(FDesigner.Rows()[static_cast<std::size_t>(r)].Path);
  });
  // A set's element is a check box: ticking it is the edit.
  connect(FTree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
    const int r = RowOf(item);
    if (FUpdating || column != 1 || r < 0) return;
    const TInspectorRow& row = FDesigner.Rows()[static_cast<std::size_t>(r)];
    if (row.Kind != TRowKind::SetElement) return;
    // Any state other than Checked writes "False"; nothing is written when the value already
    // matches.
    const std::string wanted = item->checkState(1) == Qt::Checked ? "True" : "False";
    if (wanted != row.Value) Commit(r, wanted);
  });
  // A row's editor opens on a deliberate act only: a click on the row,
  // typing, F2, Enter or a double click. Arriving in the list (Tab) or
  // walking it (arrows) moves between rows and leaves them closed, so the
  // keyboard stands on a row, which a screen reader reads as its name and
  // value; an editor that opened by itself would take the focus, and
  // readers announce it by its value alone.
  connect(FTree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
    const int r = RowOf(item);
    // The editor opens only while the list itself holds the keyboard focus.
    if (r >= 0 && QApplication::focusWidget() == FTree) EditRow(r);
  });
  // The view filters the list's own events to handle Enter and FocusIn.
  FTree->installEventFilter(this);
  Rebuild();
}

TInspectorView::~TInspectorView() = default;

int TInspectorView::RowOf(const QTreeWidgetItem* item) {
  if (item == nullptr) return -1;
  const QVariant v = item->data(0, Qt::UserRole);
  return v.isValid() ? v.toInt() : -1;
}

// Searches the whole tree depth first on each call, so the cost grows with the number of rows.
QTreeWidgetItem* TInspectorView::ItemOf(int row) const {
  std::function<QTreeWidgetItem*(QTreeWidgetItem*)> find = [&](QTreeWidgetItem* parent) {
    for (int i = 0; i < parent->childCount(); ++i) {
      QTreeWidgetItem* item = parent->child(i);
      if (RowOf(item) == row) return item;
      if (QTreeWidgetItem* found = find(item)) return found;
    }
    return static_cast<QTreeWidgetItem*>(nullptr);
  };
  return row < 0 ? nullptr : find(FTree->invisibleRootItem());
}

void TInspectorView::Rebuild() {
  // A rebuild during a commit would delete the item whose editor is still writing, so it is only
  // marked and is run by Commit afterwards.
  if (FCommitting) {
    FRebuildPending = true;
    return;
  }
  const auto& rows = FDesigner.Rows();
  const int scroll =
      FTree->verticalScrollBar() != nullptr ? FTree->verticalScrollBar()->value() : 0;
  const QTreeWidgetItem* current = FTree->currentItem();
  const QString currentPath =
      current != nullptr ? current->data(1, Qt::UserRole).toString() : QString();
  // Stops the expand and change handlers from reacting to items being cleared, created, checked
  // and expanded here.
  FUpdating = true;
  FTree->clear();
  std::vector<QTreeWidgetItem*> items;
  QTreeWidgetItem* restore = nullptr;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const TInspectorRow& row = rows[i];
    // A parent always comes before its nested rows in the designer's list, so items[row.Parent]
    // already exists.
    QTreeWidgetItem* item = row.Parent < 0
                                ? new QTreeWidgetItem(FTree)
                                : new QTreeWidgetItem(items[static_cast<std::size_t>(row.Parent)]);
    item->setText(0, Q(row.Name));
    item->setData(0, Qt::UserRole, static_cast<int>(i));
    item->setData(1, Qt::UserRole, Q(row.Path));
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const bool fixed = row.Kind == TRowKind::Event || row.Kind == TRowKind::Object;
    if (!fixed && row.Kind != TRowKind::SetElement) flags |= Qt::ItemIsEditable;
    if (row.Kind == TRowKind::SetElement) flags |= Qt::ItemIsUserCheckable;
    item->setFlags(flags);
    if (fixed) item->setForeground(1, palette().brush(QPalette::Disabled, QPalette::Text));
    ShowValue(item, static_cast<int>(i));
    items.push_back(item);
    if (Q(row.Path) == currentPath) restore = item;
  }
  // Expansion waits until every item exists, so a nested row's parent is already in the tree.
  for (QTreeWidgetItem* item : items) {
    const int r = RowOf(item);
    if (FOpenPaths.count(rows[static_cast<std::size_t>(r)].Path) != 0) item->setExpanded(true);
  }
  UpdateHeading();
  // The current item is found again by path and made current in its value column.
  if (restore != nullptr) FTree->setCurrentItem(restore, 1);
  FUpdating = false;
  ApplyFilter();
  // The scroll position is restored last, after the filter has changed how tall the list is.
  FTree->verticalScrollBar()->setValue(scroll);
}

void TInspectorView::UpdateHeading() {
  const auto& sel = FDesigner.Selection();
  QString text;
  // An empty selection also takes the count branch and shows "0 components selected"; an unnamed
  // component shows only its class name.
  if (sel.size() == 1) {
    auto* c = dynamic_cast<vcl::TComponent*>(sel.front());
    text = Q((c != nullptr && !c->Name().empty() ? c->Name() + ": " : std::string()) +
             sel.front()->ClassName());
  } else {
    text = QString("%1 components selected").arg(sel.size());
  }
  if (FHeading->text() != text) FHeading->setText(text);
}

void TInspectorView::ShowValue(QTreeWidgetItem* item, int r) {
  const TInspectorRow& row = FDesigner.Rows()[static_cast<std::size_t>(r)];
  // A screen reader reads each row as a name and its value: the name's cell
  // is described by the value, and the value's cell, where the keyboard
  // stands in the list, says both (a reader speaks only the cell).
  const QString shown = Q(row.Value);
  const QString pair = Q(row.Path + ": ") + shown;
  // The two accessible texts are updated together, and only when the pair has changed.
  if (item->data(1, Qt::AccessibleTextRole).toString() != pair) {
    item->setData(0, Qt::AccessibleDescriptionRole, shown);
    item->setData(1, Qt::AccessibleTextRole, pair);
  }
  if (row.Kind == TRowKind::SetElement) {
    // Any value other than "True" or "False", such as the empty value of differing components,
    // shows as partly checked.
    const Qt::CheckState state = row.Value == "True"    ? Qt::Checked
                                 : row.Value == "False" ? Qt::Unchecked
                                                        : Qt::PartiallyChecked;
    if (item->checkState(1) != state) item->setCheckState(1, state);
    return;
  }
  const QString value = Q(row.Value);
  if (item->text(1) != value) {
    item->setText(1, value);
    // The swatch is renewed only when the text changes.
    if (row.Kind == TRowKind::Color) item->setIcon(1, Swatch(row.Value));
  }
}

// Walks the tree items that exist and skips indices past the end of the rows, which can happen
// while a rebuild is still pending.
void TInspectorView::UpdateValues() {
  const auto& rows = FDesigner.Rows();
  FUpdating = true;
  std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* parent) {
    for (int i = 0; i < parent->childCount(); ++i) {
      QTreeWidgetItem* item = parent->child(i);
      const int r = RowOf(item);
      if (r >= 0 && static_cast<std::size_t>(r) < rows.size()) ShowValue(item, r);
      walk(item);
    }
  };
  walk(FTree->invisibleRootItem());
  UpdateHeading();
  FUpdating = false;
}

bool TInspectorView::Commit(int row, const std::string& text) {
  std::string error;
  FCommitting = true;
  try {
    // The designer's refresh during SetRowValue can reach Rebuild; FCommitting turns that into a
    // pending rebuild.
    FDesigner.SetRowValue(row, text);
  } catch (const std::exception& e) {
    error = e.what();
  }
  FCommitting = false;
  if (FRebuildPending) {
    FRebuildPending = false;
    // Queued on this view, so the rebuild runs after the delegate has finished with its editor.
    QTimer::singleShot(0, this, [this] { Rebuild(); });
  }
  if (error.empty()) return true;
  // The old value again; the message after the editor has gone.
  UpdateValues();
  QTimer::singleShot(0, this, [this, error] {
    if (OnError) OnError(error);
  });
  return false;
}

void TInspectorView::PressButton(int r) {
  const auto& rows = FDesigner.Rows();
  if (r < 0 || static_cast<std::size_t>(r) >= rows.size()) return;
  // Pictures and colours go to the host's dialogs; any other row runs its editor's own Edit, and
  // failures go to OnError instead of propagating.
  switch (rows[static_cast<std::size_t>(r)].Kind) {
    case TRowKind::Picture:
      if (OnPicture) OnPicture(r);
      break;
    case TRowKind::Color:
      if (OnColor) OnColor(r);
      break;
    default:
      try {
        FDesigner.EditRow(r);
      } catch (const std::exception& e) {
        if (OnError) OnError(e.what());
      }
      break;
  }
}

void TInspectorView::EditRow(int row) {
  QTreeWidgetItem* item = ItemOf(row);
  if (item == nullptr) return;
  // Every ancestor is expanded so the row can be scrolled to.
  for (QTreeWidgetItem* p = item->parent(); p != nullptr; p = p->parent()) p->setExpanded(true);
  FTree->scrollToItem(item);
  FUpdating = true;
  FTree->setCurrentItem(item, 1);
  FUpdating = false;
  // No editor opens over a row that is not editable or that already has a widget placed in its
  // value cell.
  if ((item->flags() & Qt::ItemIsEditable) && FTree->itemWidget(item, 1) == nullptr)
    FTree->editItem(item, 1);
}

void TInspectorView::FocusFilter() {
  FFilter->setFocus(Qt::ShortcutFocusReason);
  FFilter->selectAll();
}

void TInspectorView::ApplyFilter() {
  const QString wanted = FFilter->text().trimmed();
  // A row shows when its path contains the text, or one of its nested rows does.
  std::function<bool(QTreeWidgetItem*)> show = [&](QTreeWidgetItem* item) {
    bool any = false;
    // The child is visited before the `||`, so every child is processed even after one has
    // matched.
    for (int i = 0; i < item->childCount(); ++i) any = show(item->child(i)) || any;
    const bool match = wanted.isEmpty() ||
                       item->data(1, Qt::UserRole).toString().contains(wanted, Qt::CaseInsensitive);
    // A row shows when its path contains the filter text, or when a nested row matches. For
    // example, "size" keeps Font visible and expands it because Font.Size matches. An empty filter
    // shows every row but collapses none.
    item->setHidden(!(match || any));
    if (!wanted.isEmpty() && any) item->setExpanded(true);
    return match || any;
  };
  for (int i = 0; i < FTree->topLevelItemCount(); ++i) show(FTree->topLevelItem(i));
}

void TInspectorView::AnnounceCurrentRow() {
  const QModelIndex current = FTree->currentIndex();
  if (!QAccessible::isActive() || !FTree->hasFocus() || !current.isValid()) return;
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(FTree);
  QAccessibleTableInterface* table = list != nullptr ? list->tableInterface() : nullptr;
  if (table == nullptr) return;
  // The table counts the rows shown (expanded), from the top.
  int shownRow = 0;
  // Only rows shown count: indexAbove passes over collapsed and hidden ones. For example, the
  // third row shown gives 2.
  for (QModelIndex i = FTree->indexAbove(current); i.isValid(); i = FTree->indexAbove(i))
    ++shownRow;
  QAccessibleInterface* cell = table->cellAt(shownRow, current.column());
  if (cell == nullptr) return;
  QAccessibleEvent focus(FTree, QAccessible::Focus);
  focus.setChild(list->indexOfChild(cell));
  QAccessible::updateAccessibility(&focus);
}

void TInspectorView::GuardWheel(QWidget* editor) {
  editor->installEventFilter(this);
  // The filter covers the editor and every part it holds at the time of the call.
  for (QWidget* child : editor->findChildren<QWidget*>()) child->installEventFilter(this);
}

void TInspectorView::TabOut(const QKeyEvent& key) {
  // The list passes Tab on to the window, which knows the next pane.
  FTree->setFocus(Qt::OtherFocusReason);
  QKeyEvent again(QEvent::KeyPress, key.key(), key.modifiers());
  // The key is sent again to the list once the list holds the focus.
  QApplication::sendEvent(FTree, &again);
}

bool TInspectorView::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn && watched == FTree) {
    // The list tells where in it the keyboard stands once it has the
    // focus (after the list's own announcement): a screen reader then
    // speaks the current row's name and value, not just "Properties".
    QTimer::singleShot(0, this, [this] { AnnounceCurrentRow(); });
    // The announcement is queued so it follows the list's own announcement of gaining focus.
    return QWidget::eventFilter(watched, event);
  }
  if (event->type() == QEvent::KeyPress && watched == FTree) {
    // Enter on a row opens its editor, as F2 does.
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    QTreeWidgetItem* item = FTree->currentItem();
    if (enter && key->modifiers() == Qt::NoModifier && item != nullptr &&
        (item->flags() & Qt::ItemIsEditable)) {
      EditRow(RowOf(item));
      return true;
    }
    return QWidget::eventFilter(watched, event);
  }
  // The delegate filters only the editor itself; this filter also catches Tab in its inner parts.
  if (event->type() == QEvent::KeyPress && watched != FTree && watched != FTree->viewport()) {
    // Inside an editor's parts (its "..." button, its list) too.
    auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
        !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
      TabOut(*key);
      return true;
    }
  }
  // Any wheel event watched here, except one already on the viewport, is passed to the viewport
  // and consumed.
  if (event->type() == QEvent::Wheel && watched != FTree->viewport()) {
    // A turn of the wheel over a value scrolls the list, as it does
    // everywhere else over it; it never picks another value.
    QApplication::sendEvent(FTree->viewport(), event);
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace designhost
