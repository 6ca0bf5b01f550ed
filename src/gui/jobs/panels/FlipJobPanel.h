// The settings of the flip job, which turns the image upside down: there
// are none, so the page shows an empty settings area.
#pragma once

#include "gui/jobs/JobPanel.h"

class FlipJobPanel : public JobPanel
{
public:
    FlipJobPanel(wxWindow* parent, JobPage* page);
};
