/*
 * Keeps a tree of nodes and tells the attached Qt views how it changes. Parents own their children
 * through unique pointers, so a node's address holds while its siblings shift, and that address is
 * what a model index carries. Beside the tree, a map leads from an item's identity to its node;
 * remember and forget keep the two in step. A change is wrapped in Qt's begin and end calls,
 * except inside reset, where the one model reset stands for them all.
 */
#include "ViewController/Controls/OutlineModel.h"

#include <algorithm>

// Counts the steps up to the root, starting at -1: the root gives -1, its child 0, a grandchild 1.
int OutlineNode::level() const {
    int level = -1;
    for (const OutlineNode* node = this; node->parent != nullptr; node = node->parent) {
        ++level;
    }
    return level;
}

OutlineModel::OutlineModel(QObject* parent) : QAbstractItemModel(parent) {
    // The root has no row by which it could be opened, so it counts as open from the start.
    root_.expanded = true;
    root_.expandable = true;
}

OutlineModel::~OutlineModel() = default;

OutlineNode* OutlineModel::nodeForItem(const OutlineItem& item) const {
    // The root item is not in the map, since remember passes over items without an identity.
    if (item.isRoot()) {
        return const_cast<OutlineNode*>(&root_);
    }
    const auto found = nodesByItem_.find(item.identity());
    return found == nodesByItem_.end() ? nullptr : found->second;
}

// Qt names the top level by an invalid index, so that stands for the root. For other nodes the row
// is the stored index, which must be up to date before this is called.
QModelIndex OutlineModel::indexOf(const OutlineNode& node) const {
    if (node.isRoot()) {
        return {};
    }
    return createIndex(node.index, 0, const_cast<OutlineNode*>(&node));
}

OutlineNode* OutlineModel::nodeOf(const QModelIndex& index) {
    return static_cast<OutlineNode*>(index.internalPointer());
}

void OutlineModel::reset(const std::function<void()>& rebuild) {
    beginResetModel();
    // Row signals must not be sent between the two reset calls, so the methods that rebuild uses
    // read this flag and leave theirs out.
    resetting_ = true;
    rebuild();
    resetting_ = false;
    endResetModel();
}

void OutlineModel::setChildren(OutlineNode& parent, std::vector<Child> children) {
    if (!parent.children.empty()) {
        if (!resetting_) {
            beginRemoveRows(indexOf(parent), 0, static_cast<int>(parent.children.size()) - 1);
        }
        // The nodes leave the map before clear destroys them, or the map would keep pointers to
        // freed nodes.
        for (const auto& child : parent.children) {
            forget(*child);
        }
        parent.children.clear();
        if (!resetting_) {
            endRemoveRows();
        }
    }
    // Set for an empty list too, so that a node found to have no children is not loaded again.
    parent.childrenLoaded = true;
    if (children.empty()) {
        return;
    }
    if (!resetting_) {
        beginInsertRows(indexOf(parent), 0, static_cast<int>(children.size()) - 1);
    }
    parent.children.reserve(children.size());
    for (Child& child : children) {
        auto node = std::make_unique<OutlineNode>();
        node->item = std::move(child.item);
        node->expandable = child.expandable;
        node->parent = &parent;
        node->index = static_cast<int>(parent.children.size());
        remember(*node);
        parent.children.push_back(std::move(node));
    }
    if (!resetting_) {
        endInsertRows();
    }
}

OutlineNode& OutlineModel::insertChild(OutlineNode& parent, int index, Child child) {
    // An index past the end appends: with three children, 9 becomes 3.
    index = std::clamp(index, 0, static_cast<int>(parent.children.size()));
    if (!resetting_) {
        beginInsertRows(indexOf(parent), index, index);
    }
    auto node = std::make_unique<OutlineNode>();
    node->item = std::move(child.item);
    node->expandable = child.expandable;
    node->parent = &parent;
    OutlineNode& inserted = *node;
    remember(inserted);
    parent.children.insert(parent.children.begin() + index, std::move(node));
    renumber(parent, static_cast<std::size_t>(index));
    if (!resetting_) {
        endInsertRows();
    }
    return inserted;
}

void OutlineModel::removeChild(OutlineNode& parent, int index) {
    if (index < 0 || index >= static_cast<int>(parent.children.size())) {
        return;
    }
    if (!resetting_) {
        beginRemoveRows(indexOf(parent), index, index);
    }
    forget(*parent.children[static_cast<std::size_t>(index)]);
    parent.children.erase(parent.children.begin() + index);
    renumber(parent, static_cast<std::size_t>(index));
    if (!resetting_) {
        endRemoveRows();
    }
}

void OutlineModel::moveChild(OutlineNode& from, int fromIndex, OutlineNode& to, int toIndex) {
    const int count = static_cast<int>(from.children.size());
    if (fromIndex < 0 || fromIndex >= count) {
        return;
    }
    // Within one parent the node leaves its old place first, so the last place is count - 1. A new
    // parent gains a child, so there its present size is allowed.
    const int last = &from == &to ? count - 1 : static_cast<int>(to.children.size());
    toIndex = std::clamp(toIndex, 0, last);
    if (&from == &to && fromIndex == toIndex) {
        return;
    }
    // The model's destination is the row the node goes before, counted before the move.
    const int before = &from == &to && toIndex > fromIndex ? toIndex + 1 : toIndex;
    if (!resetting_) {
        // With five children, moving 1 to 3 passes 4, the row it goes before; moving 3 to 1 passes
        // 1.
        beginMoveRows(indexOf(from), fromIndex, fromIndex, indexOf(to), before);
    }
    std::unique_ptr<OutlineNode> node =
        std::move(from.children[static_cast<std::size_t>(fromIndex)]);
    from.children.erase(from.children.begin() + fromIndex);
    node->parent = &to;
    to.children.insert(to.children.begin() + toIndex, std::move(node));
    if (&from == &to) {
        // Places before the lower of the two indexes have not shifted.
        renumber(from, static_cast<std::size_t>(std::min(fromIndex, toIndex)));
    } else {
        renumber(from, static_cast<std::size_t>(fromIndex));
        renumber(to, static_cast<std::size_t>(toIndex));
    }
    if (!resetting_) {
        endMoveRows();
    }
}

QModelIndex OutlineModel::index(int row, int column, const QModelIndex& parent) const {
    const OutlineNode* node = parent.isValid() ? nodeOf(parent) : &root_;
    if (column != 0 || row < 0 || row >= static_cast<int>(node->children.size())) {
        return {};
    }
    return createIndex(row, 0, node->children[static_cast<std::size_t>(row)].get());
}

QModelIndex OutlineModel::parent(const QModelIndex& child) const {
    if (!child.isValid()) {
        return {};
    }
    return indexOf(*nodeOf(child)->parent);
}

int OutlineModel::rowCount(const QModelIndex& parent) const {
    if (parent.column() > 0) {
        return 0;
    }
    const OutlineNode* node = parent.isValid() ? nodeOf(parent) : &root_;
    return static_cast<int>(node->children.size());
}

int OutlineModel::columnCount(const QModelIndex&) const {
    return 1;
}

bool OutlineModel::hasChildren(const QModelIndex& parent) const {
    const OutlineNode* node = parent.isValid() ? nodeOf(parent) : &root_;
    // A node not yet loaded reports children as soon as it is expandable, though rowCount still
    // gives 0 for it.
    return node->expandable || !node->children.empty();
}

// The rows are row views of their own; the model carries no text or decoration.
QVariant OutlineModel::data(const QModelIndex&, int) const {
    return {};
}

void OutlineModel::remember(OutlineNode& node) {
    if (!node.item.isRoot()) {
        nodesByItem_[node.item.identity()] = &node;
    }
    for (const auto& child : node.children) {
        remember(*child);
    }
}

// Takes the whole subtree out of the map, so it must run while the nodes still exist.
void OutlineModel::forget(const OutlineNode& node) {
    for (const auto& child : node.children) {
        forget(*child);
    }
    const auto found = nodesByItem_.find(node.item.identity());
    // An item handed out twice is known by its latest node only.
    if (found != nodesByItem_.end() && found->second == &node) {
        nodesByItem_.erase(found);
    }
}

void OutlineModel::renumber(OutlineNode& parent, std::size_t from) {
    for (std::size_t i = from; i < parent.children.size(); ++i) {
        parent.children[i]->index = static_cast<int>(i);
    }
}
