#ifndef EBS_FILEFUNCTIONS_H
#define EBS_FILEFUNCTIONS_H

#include "ebs_String.h"

/** resolves a relative name along the directories of the environment variable envVarA */
ebs_String ebs_findFile( const char* nameA, const char* envVarA, int32 accessModeA, bool* foundA );
bool ebs_isAbsolutePath( const ebs_String& pathA );
bool ebs_fileAccess( const char* nameA, int32 modeA );
ert_String ebs_fileExtension( const ert_String& nameA );
void ebs_toLower( ert_String& strA );
/** the class under which a file with that extension is loaded ("ebs_NoClass" for none) */
const char* ebs_classNameForExtension( const char* extA );

#endif
