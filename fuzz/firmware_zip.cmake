quor_fuzz(firmware_zip firmware SOURCES wizards/FirmwarePackageService.cpp)
