#pragma once

class QLineEdit;

// Hides what is typed into a password box: every character shows as "*", whatever the
// platform's own mask character is.
void maskWithAsterisks(QLineEdit* box);
