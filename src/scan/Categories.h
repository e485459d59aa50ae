#pragma once
// The category table: the rows of every area's table, in one list.

#include <vector>

#include "results/Category.h"

namespace kestrane {

// Every category, area by area: the summary lists fix the order in which
// the drivers run them.
std::vector<Category> builtCategories();

}  // namespace kestrane
