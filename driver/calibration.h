// Calibration mode, factors, raw DAC access and calibration dates.
//
// Built: the password (kept in lower case; a reset restores the owner's default password) and
// the answer whether outputs use calibration factors. Not built yet: everything that needs the
// voltage source or resistance board, and the calibration selections and dates; those answer
// that they cannot do this in the driver's state and change nothing.
#pragma once

#include <cstdint>
#include <string>

#include "automation/variant.h"

namespace driver {

uint8_t EnterCalMode(const std::string& sPassword);
uint8_t LeaveCalMode();
uint8_t SetCalPassword(const std::string& sPassword);
uint8_t GetCalPassword(std::string& sPassword);
uint8_t ResetCalPassword();
uint8_t CalSelectFunction(uint8_t funcCode);
uint8_t CalGetFunction(uint8_t& funcCode);
uint8_t CalSelectTerminals(uint8_t termCode);
uint8_t CalGetTerminals(uint8_t& termCode);
uint8_t CalSelectRange(uint8_t rangeCode);
uint8_t CalGetRange(uint8_t& rangeCode);
uint8_t CalClearFactorsForFunction(const std::string& sPassword, bool bKeepExistingFactors);
uint8_t CalSetFactor(uint8_t p1, uint8_t p2, uint8_t p3, uint8_t p4, double fdFactor);
uint8_t CalGetFactor(uint8_t p1, uint8_t p2, uint8_t p3, uint8_t p4, double& fdFactor);
uint8_t UseCalFactors(bool bUse);
// True outside calibration mode; inside it, the last UseCalFactors.
bool UsingCalFactors();
uint8_t SetVSrcDAC(uint8_t vsrcNum, uint8_t ladder, int32_t lDAC);
uint8_t GetVSrcDAC(uint8_t vsrcNum, uint8_t& ladder, int32_t& lDAC);
uint8_t SetAResDAC(int32_t lDAC);
uint8_t GetAResDAC(int32_t& lDAC);
uint8_t SetVSrcCalFactorSubset(uint8_t vsrcNum, uint8_t subset);
uint8_t GetVSrcCalFactorSubset(uint8_t vsrcNum, uint8_t& subset);
uint8_t CalSetRangeCalDate(automation::Date dateCal);
uint8_t CalGetRangeCalDate(automation::Date& dateCal);

}  // namespace driver
