#pragma once

#include "ViewController/Controls/OutlineItem.h"

#include <QAbstractItemModel>
#include <QPointer>

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class QWidget;

// One row's place in the tree of a table or an outline: what the data source told of it,
// and how the list shows it. The root stands for the list itself and has no row.
struct OutlineNode {
    OutlineItem item;
    OutlineNode* parent = nullptr;
    std::vector<std::unique_ptr<OutlineNode>> children;
    // Among the parent's children.
    int index = 0;
    bool expandable = false;
    // The data source was asked for the children; until then there are none.
    bool childrenLoaded = false;

    // The list's side.
    bool expanded = false;
    // In the list's rows; -1 while a collapsed ancestor hides it.
    int row = -1;
    // The data source's height, asked once, when the row is first shown; -1 until then.
    double height = -1;
    QPointer<QWidget> view;
    // Asked for a view and given none: the row shows no view until it is reloaded.
    bool viewRefused = false;
    // How far the view is drawn from its place while it slides there.
    double slide = 0;

    bool isRoot() const { return parent == nullptr; }
    // 0 for the root's children.
    int level() const;
};

// The tree of a table or an outline as a Qt model, one column, so that the item view
// machinery (selection, current row, keyboard) works on it. The list that owns it
// changes it only as its data source tells, and the model tells the views of each
// change: the rows inserted, removed or moved, or a reset for a reload. Main thread.
class OutlineModel final : public QAbstractItemModel {
    Q_OBJECT

  public:
    struct Child {
        OutlineItem item;
        bool expandable = false;
    };

    explicit OutlineModel(QObject* parent = nullptr);
    ~OutlineModel() override;

    OutlineNode& root() { return root_; }
    // The node of an item; the root for the root item, none for an item not loaded.
    OutlineNode* nodeForItem(const OutlineItem& item) const;
    QModelIndex indexOf(const OutlineNode& node) const;
    static OutlineNode* nodeOf(const QModelIndex& index);

    // Replaces the whole tree: `rebuild` fills it with setChildren, told as one reset.
    void reset(const std::function<void()>& rebuild);
    // The node's children, replacing any it had.
    void setChildren(OutlineNode& parent, std::vector<Child> children);
    OutlineNode& insertChild(OutlineNode& parent, int index, Child child);
    void removeChild(OutlineNode& parent, int index);
    // `toIndex` is the index the node ends at among the new parent's children.
    void moveChild(OutlineNode& from, int fromIndex, OutlineNode& to, int toIndex);

    QModelIndex index(int row, int column, const QModelIndex& parent) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent) const override;
    int columnCount(const QModelIndex& parent) const override;
    bool hasChildren(const QModelIndex& parent) const override;
    QVariant data(const QModelIndex& index, int role) const override;

  private:
    void remember(OutlineNode& node);
    void forget(const OutlineNode& node);
    static void renumber(OutlineNode& parent, std::size_t from);

    OutlineNode root_;
    std::unordered_map<const void*, OutlineNode*> nodesByItem_;
    bool resetting_ = false;
};
