#pragma once
// The D-Bus service file that lets the session bus start the program for a client
// ("$XDG_DATA_HOME/dbus-1/services/org.stendor.Stendor2.service", ~/.local/share by default):
// written by the registration switch, removed by the unregistration switch.

#include <QString>

namespace remote {

QString serviceFilePath();
// Exec= names the program with the automation switch. False (and why) when it cannot be written.
bool installServiceFile(const QString& program, QString* why = nullptr);
// True when no service file is left.
bool removeServiceFile();

}  // namespace remote
