#pragma once

// Which picture the message box shows, and the title it gives when no caption is set.
enum TMessageMode { maConfirm, maHelp, maInfo, maWarning, maNone };
