// The rows that the killed writer rewrites (editor "churn" mode) and the test checks: table 版本,
// one row a 编号, whose 内容 is a function of its 编号 and 版本 alone. A row read back whole is
// therefore its old or its new self exactly when 内容 matches its own 版本; any mixture of two
// writes, or a half-written page, breaks the match.
#pragma once

#include <cstdint>
#include <string>

namespace reliability {

inline constexpr const char* kChurnSchema =
    "CREATE TABLE 版本 (编号 INTEGER PRIMARY KEY, 版本 INTEGER NOT NULL, 内容 LONGTEXT);";

// Several thousand bytes, so that one row spans pages and a write touches several of them; its
// length changes with every version, so that rows move within and between pages.
std::string ChurnContent(std::int64_t id, std::int64_t version);

}  // namespace reliability
