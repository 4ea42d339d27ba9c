#ifndef VISION_KERNEL_PYTHON_ORACLE_H
#define VISION_KERNEL_PYTHON_ORACLE_H

// Runs a reference script of this folder under /usr/bin/python3 and reads its output.

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace vision_test
{
	/** the numbers printed by the script, one vector per output line */
	inline std::vector< std::vector< double > > pythonRows( const std::string& scriptA, const std::string& argsA )
	{
		std::string cmdL = std::string( "/usr/bin/python3 " ) + VISION_KERNEL_TEST_DIR + "/" + scriptA + " " + argsA;
		std::vector< std::vector< double > > rL;
		FILE* pipeL = popen( cmdL.c_str(), "r" );
		if( pipeL == nullptr ) return rL;
		std::string lineL;
		int cL = 0;
		while( ( cL = fgetc( pipeL ) ) != EOF )
		{
			if( cL != '\n' )
			{
				lineL += char( cL );
				continue;
			}
			std::istringstream inL( lineL );
			std::vector< double > vL;
			double xL = 0;
			while( inL >> xL ) vL.push_back( xL );
			rL.push_back( vL );
			lineL.clear();
		}
		pclose( pipeL );
		return rL;
	}
}

#endif
