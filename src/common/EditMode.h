#pragma once

// How an editor screen opens.
enum TEditMode { emNew = 0, emEdit = 1, emView = 3 };
