/*
 * Base steps of creating and opening an index: both store the given definition in m_indexDef.
 */
#include "engine/storage/table/index.h"

namespace vsx {

void TVSXIndex::CreateIndex(TVSXCursor* /*cursor*/, TVSXIndexDef& indexDef) {
  if (&indexDef != &m_indexDef) m_indexDef.Assign(indexDef);
}

void TVSXIndex::OpenIndex(const TVSXIndexDef& indexDef) {
  m_indexDef.Assign(indexDef);
}

}  // namespace vsx
