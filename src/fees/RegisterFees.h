#pragma once
// Makes the fees and bonds windows the ones the case window's Fees and Bonds open.
void RegisterFeeWindows();
