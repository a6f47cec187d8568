#pragma once

#include <QString>

#include <array>

// Maps a position 1..80 of a mock test to a question number (Q_number).
// Entry 0 is always 0 and never used.
using SectionOrder = std::array<int, 81>;

// The three orders of a paper, for the kinds "1", "2" and "3" in turn.
using SectionOrders = std::array<SectionOrder, 3>;

namespace SectionOrderDetail {
constexpr SectionOrder makeOrder(int kind)
{
    SectionOrder order{};
    int p = 1;
    auto append = [&order, &p](int from, int to) {
        for (int q = from; q <= to; ++q)
            order[p++] = q;
    };
    if (kind == 1) {
        append(1, 80);
    } else if (kind == 2) {
        append(45, 80);
        append(14, 44);
        append(2, 13);
        append(1, 1);
    } else {
        append(14, 80);
        append(2, 13);
        append(1, 1);
    }
    return order;
}
} // namespace SectionOrderDetail

// Kind "1": essay, Integrated Reasoning, Quantitative, Verbal; kind "2":
// Verbal, Quantitative, Integrated Reasoning, essay; kind "3": Quantitative,
// Verbal, Integrated Reasoning, essay. Constant-initialised, so every other
// global may copy it during static initialisation.
inline constexpr SectionOrders defaultSectionOrders = {SectionOrderDetail::makeOrder(1),
                                                       SectionOrderDetail::makeOrder(2),
                                                       SectionOrderDetail::makeOrder(3)};

// True when entry 0 is 0 and entries 1..80 hold each of 1..80 exactly once.
bool isValidSectionOrder(const SectionOrder &order);

// Reads a paper's Test.Choice: its first 243 comma-separated items are the
// three orders, anything after them is ignored. "1", or a text whose first
// 243 items are not integers forming three valid orders, gives
// defaultSectionOrders. `ok` is false when a malformed text was replaced.
SectionOrders parseSectionOrders(const QString &choice, bool *ok = nullptr);

// The stored form of three orders: 243 integers joined by ",".
QString formatSectionOrders(const SectionOrders &orders);

// 0, 1 or 2 for the kinds "1", "2" and "3"; -1 for anything else.
int sectionOrderIndex(const QString &testKind);
