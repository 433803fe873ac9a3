// The case list's order kept between runs reads back as written, and anything else reads as no
// order at all: the file is the user's to lose or damage.
#include "app/kept_case_order.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the encoder and decoder of the kept order against each other: a sample order must come
// back with equal fields, and damaged forms of the same sample must decode to no value. Each call
// builds a fresh, equal sample, so a test can change one and still compare with another.
KeptCaseOrder AnOrder() {
    KeptCaseOrder order;
    order.location = L"C:\\Мои документы\\vadex.cdb";
    order.state = "17/300/4/1228800/2049/5521";
    order.column = 2;
    order.listed = {5, 3, 900000, -1, 7};
    // A permutation of 0 to 4, one place for each of the five listed values; the damaged orders
    // below break this.
    order.sorted = {4, 0, 2, 1, 3};
    return order;
}

TEST(KeptCaseOrderTest, ReadsBackAsWritten) {
    const std::optional<KeptCaseOrder> read = DecodeKeptOrder(EncodeKeptOrder(AnOrder()));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(AnOrder().location, read->location);
    EXPECT_EQ(AnOrder().state, read->state);
    EXPECT_EQ(AnOrder().column, read->column);
    EXPECT_EQ(AnOrder().listed, read->listed);
    EXPECT_EQ(AnOrder().sorted, read->sorted);
    KeptCaseOrder none;
    EXPECT_TRUE(DecodeKeptOrder(EncodeKeptOrder(none)).has_value()) << "no cases";
}

TEST(KeptCaseOrderTest, AnythingElseIsNoOrder) {
    const std::string written = EncodeKeptOrder(AnOrder());
    // Changes the order before encoding it, so the decoder has to reject the places themselves:
    // copying the first place over the second gives 4, 4, 2, 1, 3, where 0 is missing.
    const auto with = [](KeptCaseOrder order, auto change) {
        change(order);
        return EncodeKeptOrder(order);
    };
    const struct {
        const char* what;
        std::string data;
    } damaged[] = {
        {"nothing", ""},
        {"cut short", written.substr(0, written.size() - 1)},
        {"a byte more", written + "x"},
        {"cut in its first lines", written.substr(0, 30)},
        {"another first line", "lexora case order 2" + written.substr(written.find('\n'))},
        {"a place twice", with(AnOrder(), [](KeptCaseOrder& o) { o.sorted[1] = o.sorted[0]; })},
        {"a place beyond the cases", with(AnOrder(), [](KeptCaseOrder& o) { o.sorted[0] = 5; })},
        {"a place below", with(AnOrder(), [](KeptCaseOrder& o) { o.sorted[0] = -1; })},
        {"fewer places than cases", with(AnOrder(), [](KeptCaseOrder& o) { o.sorted.pop_back(); })},
    };
    for (const auto& [what, data] : damaged)
        EXPECT_FALSE(DecodeKeptOrder(data).has_value()) << what;
}

} // namespace
