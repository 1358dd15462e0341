// data/window/status_texts.h
// The status bar's file size: the size in bytes divided by 1024 while it is
// above 1024, at most three times, with the unit of the number of divisions
// ("B", "KB", "MB", "GB"); whole bytes, one decimal otherwise
// (1023 -> "1023 B", 1024 -> "1024 B", 5,000,000 -> "4.8 MB",
// 5 TB -> "5120.0 GB").
#pragma once

#include <QString>
#include <cstdint>

namespace zelvane {

QString FileSizeText(std::int64_t bytes);

}  // namespace zelvane
