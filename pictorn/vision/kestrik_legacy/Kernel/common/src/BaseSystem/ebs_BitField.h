#ifndef EBS_BITFIELD_H
#define EBS_BITFIELD_H

#include "ert_Types.h"

class esm_InStream;
class esm_OutStream;

/** A set of 32 flags: text "0X%X" (read back as "0x"/"0X" hexadecimal or decimal),
 *  binary 4 bytes. */
class ebs_BitField
{
public:
	ebs_BitField() : bitsE( 0 ) {}
	ebs_BitField( uint32 bitsA ) : bitsE( bitsA ) {}

	operator uint32() const { return bitsE; }
	uint32 bits() const { return bitsE; }
	ebs_BitField& operator=( uint32 bitsA ) { bitsE = bitsA; return *this; }
	ebs_BitField& operator|=( uint32 bitsA ) { bitsE |= bitsA; return *this; }
	ebs_BitField& operator&=( uint32 bitsA ) { bitsE &= bitsA; return *this; }
	/** whether the two share a bit */
	bool intersects( uint32 maskA ) const { return ( bitsE & maskA ) != 0; }
	bool bit( int32 indexA ) const { return ( ( bitsE >> indexA ) & 1u ) != 0; }
	void bit( int32 indexA, bool setA )
	{
		if( setA ) bitsE |= 1u << indexA;
		else bitsE &= ~( 1u << indexA );
	}

	esm_OutStream& write( esm_OutStream& outA ) const;
	esm_InStream& read( esm_InStream& inA );

	uint32 bitsE;
};

#endif
