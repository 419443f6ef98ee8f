#pragma once

// Starts the report program "RUVEVADE.exe" that lies beside the executable with the current
// database password and the application directory, without waiting for it; when it is not
// there, says so.
void REPORT_RUN();
