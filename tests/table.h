// table.h: names the rows of table-driven tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace hanoi_test {

// Names each row of a parameterized test after its `name` field, so that
// every row is a test of its own in the test list.
struct row_name {
  template <class Row>
  std::string operator()(const testing::TestParamInfo<Row>& row) const {
    return row.param.name;
  }
};

}  // namespace hanoi_test
