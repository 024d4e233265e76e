#include "table/row_header.h"

#include <QEvent>

namespace tess {

RowHeader::RowHeader(QWidget* parent) : QHeaderView(Qt::Vertical, parent) {}

void RowHeader::setModel(QAbstractItemModel* newModel) {
    for (const QMetaObject::Connection& c : m_modelConnections) disconnect(c);
    m_modelConnections.clear();
    forget();
    QHeaderView::setModel(newModel);
    if (!newModel) return;
    // A label, its font or its icon may change with any of these; the next layout measures again.
    const auto forgetAll = [this] { forget(); };
    m_modelConnections = {connect(newModel, &QAbstractItemModel::headerDataChanged, this, forgetAll),
                          connect(newModel, &QAbstractItemModel::modelReset, this, forgetAll),
                          connect(newModel, &QAbstractItemModel::layoutChanged, this, forgetAll)};
}

QSize RowHeader::sectionSizeFromContents(int logicalIndex) const {
    const QAbstractItemModel* m = model();
    // Labels with anything besides their text (an icon, a font of their own) are measured each time.
    const bool plain = m && !m->headerData(logicalIndex, orientation(), Qt::DecorationRole).isValid() &&
                       !m->headerData(logicalIndex, orientation(), Qt::FontRole).isValid();
    if (!plain) {
        ++m_measured;
        return QHeaderView::sectionSizeFromContents(logicalIndex);
    }
    const QString text = m->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
    auto it = m_sizes.constFind(text);
    if (it != m_sizes.constEnd()) return *it;
    ++m_measured;
    const QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    m_sizes.insert(text, size);
    return size;
}

void RowHeader::changeEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::StyleChange:
    case QEvent::FontChange:
    case QEvent::LayoutDirectionChange:
        forget();
        break;
    default: break;
    }
    QHeaderView::changeEvent(event);
}

}  // namespace tess
