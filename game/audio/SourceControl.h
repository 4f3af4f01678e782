// SourceControl.h -- direct gain and pitch of a sound source, for the launch's table spin.
// Harmless while no sound object exists.
#pragma once

void SetSourcePitch(int source, float pitch);
void SetSourceGainDirect(int source, float gain);  // leaves the source's recorded gain alone
