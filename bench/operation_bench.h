// SPDX-License-Identifier: GPL-3.0-or-later
// The operations the operation benchmark times: each file of operations/
// registers its own with QUORIN_BENCH_OPERATION(name, factory), where the
// factory returns a new processor with the settings to time.
#pragma once

#include <functional>
#include <string>

class Processor;

typedef std::function<Processor*()> BenchProcessorFactory;

bool registerBenchOperation(const std::string& name, BenchProcessorFactory factory);

#define QUORIN_BENCH_CONCAT2(a, b) a##b
#define QUORIN_BENCH_CONCAT(a, b) QUORIN_BENCH_CONCAT2(a, b)
#define QUORIN_BENCH_OPERATION(name, factory) \
    static const bool QUORIN_BENCH_CONCAT(benchOperation, __COUNTER__) = registerBenchOperation(name, factory)
