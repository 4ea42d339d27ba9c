#include "ebs_BitField.h"

#include "esm_InStream.h"
#include "esm_OutStream.h"

esm_OutStream& ebs_BitField::write( esm_OutStream& outA ) const
{
	return outA.writeHex( bitsE );
}

esm_InStream& ebs_BitField::read( esm_InStream& inA )
{
	return inA.read( bitsE );
}
