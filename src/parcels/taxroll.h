#pragma once
// The dashboard's Admin commands of the tax roll.

// "Import Tax Parcels..": the Import Tax Parcels dialog, modeless.
void ImportTaxParcels();
// "View Imported Parcels": the tax-roll viewer, modal.
void ViewImportedParcels();
// "Synchronize SBL Repository": converts an older parcel database when the user
// agrees, then copies the tax roll into the parcel table.
void SynchronizeSBLRepository();
// "Custom Import" (the import dialog's button): starts the program folder's `custom`
// program, or says that there is none.
void CustomImport();
