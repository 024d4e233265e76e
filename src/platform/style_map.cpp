/*
 * Keeps entries in a list in order of first insertion, with a hash from each number to its list
 * position, so both must change together.
 */
#include "platform/style_map.h"

namespace tess {

void StyleMap::insert(int number, const QString& runProperties) {
    const auto it = m_index.constFind(number);
    if (it != m_index.cend()) {
        m_entries[*it].second = runProperties;
        return;
    }
    m_index.insert(number, m_entries.size());
    m_entries.append({number, runProperties});
}

QString StyleMap::value(int number) const {
    const auto it = m_index.constFind(number);
    return it == m_index.cend() ? QString() : m_entries[*it].second;
}

void StyleMap::clear() {
    m_entries.clear();
    m_index.clear();
}

}  // namespace tess
