// bench_qxDlist.cc -- doubly linked lists against std::list<void*>.
//
// Why the peer is this: std::list is the standard library's doubly linked
// list; the peer uses it as its documentation shows (push_back, erase
// through the iterator it returns, push_front, pop_front), holding the same
// pointers.

#include "qxBench.h"
#include "qxDlist.h"

#include <cstdint>
#include <list>

namespace {

void* E(intptr_t v) {
    return reinterpret_cast<void*>(v);
}

/*
 * Churn: the life of a typical list of the framework -- made, filled,
 * walked while every other element is deleted, drained and freed.
 */
const int kChurn = 64;

void churnOurs(benchmark::State& state) {
    for (auto _ : state) {
        qxDlistList* l = qxDlistCreate();
        for (intptr_t i = 1; i <= kChurn; i++) qxDlistAddTail(l, E(i));
        for (void* e = qxDlistHead(l); e != nullptr; e = qxDlistNxtElement(l)) {
            if (reinterpret_cast<intptr_t>(e) & 1) qxDlistDelCurrent(l);
        }
        for (intptr_t i = 1; i <= kChurn / 2; i++) qxDlistAddHead(l, E(i));
        while (!qxDlistEmpty(l)) benchmark::DoNotOptimize(qxDlistRemHead(l));
        qxDlistFreeList(l);
    }
}

void churnPeer(benchmark::State& state) {
    for (auto _ : state) {
        std::list<void*> l;
        for (intptr_t i = 1; i <= kChurn; i++) l.push_back(E(i));
        for (auto it = l.begin(); it != l.end();) {
            it = (reinterpret_cast<intptr_t>(*it) & 1) ? l.erase(it) : std::next(it);
        }
        for (intptr_t i = 1; i <= kChurn / 2; i++) l.push_front(E(i));
        while (!l.empty()) {
            benchmark::DoNotOptimize(l.front());
            l.pop_front();
        }
    }
}

/*
 * Iteration: a forward walk over 1000 elements with the cursor calls.
 */
const int kWalk = 1000;

void iterateOurs(benchmark::State& state) {
    qxDlistList* l = qxDlistCreate();
    for (intptr_t i = 1; i <= kWalk; i++) qxDlistAddTail(l, E(i));
    for (auto _ : state) {
        intptr_t sum = 0;
        for (void* e = qxDlistHead(l); e != nullptr; e = qxDlistNxtElement(l)) {
            sum += reinterpret_cast<intptr_t>(e);
        }
        benchmark::DoNotOptimize(sum);
    }
    qxDlistFreeList(l);
}

void iteratePeer(benchmark::State& state) {
    std::list<void*> l;
    for (intptr_t i = 1; i <= kWalk; i++) l.push_back(E(i));
    for (auto _ : state) {
        intptr_t sum = 0;
        for (void* e : l) sum += reinterpret_cast<intptr_t>(e);
        benchmark::DoNotOptimize(sum);
    }
}

}  // namespace

QX_BENCH_PAIR("qxDlist churn 64", churnOurs, churnPeer);
QX_BENCH_PAIR("qxDlist iterate 1000", iterateOurs, iteratePeer);
