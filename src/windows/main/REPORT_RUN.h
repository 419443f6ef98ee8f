#pragma once

// Starts the report program "RUVEVADE.exe" of the application directory with the current
// database password, without waiting for it; when it is not there, says so.
void REPORT_RUN();
