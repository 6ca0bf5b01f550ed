// SPDX-License-Identifier: GPL-3.0-or-later
// Switches a processor's forwarding of the library's progress off for a
// scope and restores it when the scope ends, also by an exception: helpers
// that report their own progress into the current stage use it, so that the
// library's reports of their calls do not fight theirs.
#pragma once

#include "main/processor.h"

class MagickProgressPause
{
public:
    explicit MagickProgressPause(Processor* processor)
        : m_processor(processor), m_forwarding(processor->forwardsMagickProgress())
    {
        m_processor->setForwardMagickProgress(false);
    }
    ~MagickProgressPause() { m_processor->setForwardMagickProgress(m_forwarding); }
    MagickProgressPause(const MagickProgressPause&) = delete;
    MagickProgressPause& operator=(const MagickProgressPause&) = delete;

private:
    Processor* m_processor;
    bool m_forwarding;
};
