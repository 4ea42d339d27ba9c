#ifndef VISION_RECOG_BAND_ORACLE_H
#define VISION_RECOG_BAND_ORACLE_H

// The band spectrum of a square patch computed by numpy (fd2abs_oracle.py under /usr/bin/python3).

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "ets_FloatVec.h"
#include "vision_test_util.h"

namespace vision_test
{
	/** the oracle's output for the W x H input row after row (empty when python is missing) */
	inline std::vector< float > fd2Oracle( const ets_FloatVec& inA, int32 wA, int32 hA, float fMinA, float fMaxA )
	{
		TempDir dirL;
		std::ostringstream sL;
		sL.precision( 9 );
		sL << wA << " " << hA << " " << fMinA << " " << fMaxA << "\n";
		for( int32 iL = 0; iL < inA.size(); iL++ ) sL << inA[ iL ] << " ";
		sL << "\n";
		const std::string fileL = dirL.write( "image.txt", sL.str() );
		const std::string cmdL = std::string( "/usr/bin/python3 " ) + VISION_RECOG_TEST_DIR + "/fd2abs_oracle.py " + fileL;
		std::vector< float > outL;
		FILE* pipeL = popen( cmdL.c_str(), "r" );
		if( pipeL == nullptr ) return outL;
		float vL;
		while( fscanf( pipeL, "%f", &vL ) == 1 ) outL.push_back( vL );
		pclose( pipeL );
		return outL;
	}
}

#endif
