#pragma once
// Reading a simulation's daily climate from one worksheet of a workbook.
#include <string>

namespace app {

// Where the climate lives in the worksheet: its name and one column per variable (1 = A).
struct TClimateFileParamsExcel {
    std::string ClimateWS;
    int col_dt = 0;
    int col_rain = 0;
    int col_RS = 0;
    int col_Tmn = 0;
    int col_Tmx = 0;
    int col_VP = 0;
    int col_WS = 0;
    int col_CO2 = 0;
    bool vp_kPa = false;  // vapour pressure in kPa (else hPa)
    bool AutoRead = false;
};

}  // namespace app
