// The settings of the mirror job, which mirrors the image left to right:
// there are none, so the page shows an empty settings area.
#pragma once

#include "gui/jobs/JobPanel.h"

class MirrorJobPanel : public JobPanel
{
public:
    MirrorJobPanel(wxWindow* parent, JobPage* page);
};
