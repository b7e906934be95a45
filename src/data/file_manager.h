#pragma once

#include "data/file_list.h"
#include "platform/files/file_manager.h"

namespace pordex {
using files::FILE_ORDER;
using files::FileManager;
using files::FileManagerBase;
using files::RelationManager;
}  // namespace pordex
