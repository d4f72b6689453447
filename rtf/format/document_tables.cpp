/*
 * Resolves a colour table index to its colour; index 0 gives -1 whatever entry 0 holds.
 */
#include "rtf/format/document_tables.h"

#include <cstddef>

namespace rtf_format {

std::int32_t ColorOf(const DocumentTables &tables, std::int32_t index)
{
    if (index <= 0 || static_cast<std::size_t>(index) >= tables.colors.size())
        return -1;
    return tables.colors[static_cast<std::size_t>(index)];
}

}  // namespace rtf_format
