// Operations made for a test case: a factory of a new processor of the
// type, configured as the case says.
#pragma once

#include <functional>

#include "main/processor.h"

template <typename T>
std::function<Processor*()> make(std::function<void(T&)> configure = [](T&) {})
{
    return [configure] {
        T* p = new T;
        configure(*p);
        return p;
    };
}
