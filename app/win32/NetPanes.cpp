#include "NetPanes.h"

namespace win32ui
{

void NetPanes::StartStatusProbe() {}
void NetPanes::FillServerAddressBox() {}
void NetPanes::PointWebPanes() {}
void NetPanes::Command6_Click() {}
void NetPanes::Command2_Click() {}
void NetPanes::Command3_Click() {}

bool NetPanes::onMessage(UINT, WPARAM, LPARAM, LRESULT &)
{
    return false;
}

} // namespace win32ui
