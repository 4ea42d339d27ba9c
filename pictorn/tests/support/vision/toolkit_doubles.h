#ifndef VISION_TOOLKIT_DOUBLES_H
#define VISION_TOOLKIT_DOUBLES_H

// Doubles of the toolkit libraries' interfaces: a scalar filter, a similarity normer, a relator,
// an enrolment model and its manager.

#include <string>
#include <utility>
#include <vector>

#include "ebs_Collections.h"
#include "evc_FloatCue.h"
#include "evc_Relator.h"
#include "vcv_Models.h"
#include "vfs_SimNormers.h"
#include "vtr_ScalarFilter.h"

namespace vision_test
{
	/** a scalar filter that records the weights it is given and passes values on */
	class RecordingFilter : public vtr_KalmanScalarFilter
	{
	public:
		using vtr_KalmanScalarFilter::process;
		float process( double timeA, float valueA, float weightA ) override
		{
			weightsE.push_back( weightA );
			return vtr_KalmanScalarFilter::process( timeA, valueA, weightA );
		}
		std::vector< float > weightsE;
	};

	/** a normer that records the arrays it is given and adds 1 to every value */
	class RecordingNormer : public vfs_SimNormer
	{
	public:
		void norm( ebs_FloatArr& simArrA ) const override
		{
			seen.push_back( std::vector< float >( simArrA.data(), simArrA.data() + simArrA.size() ) );
			for( int32 iL = 0; iL < simArrA.size(); iL++ ) simArrA[ iL ] += 1.0f;
		}
		mutable std::vector< std::vector< float > > seen;
	protected:
		void assignFrom( const ebs_Object& ) override {}
	};

	/** a relator whose similarity is ten times the first element of the second cue */
	class TenfoldRelator : public evc_Relator
	{
	public:
		using evc_Relator::sim;
		float sim( const evc_Cue&, const evc_Cue& cue2A ) const override
		{
			return 10.0f * static_cast< const evc_FloatCue& >( cue2A ).vecE[ 0 ];
		}
	};

	/** a model of keys and cues in insertion order */
	class ListModel : public vcv_Model
	{
	public:
		int32 entryCount() const override { return int32( entries.size() ); }
		ebs_String entryKey( int32 iA ) const override { return entries[ size_t( iA ) ].first.c_str(); }
		const evc_Cue& entryCue( int32 iA ) const override { return entries[ size_t( iA ) ].second; }
		bool hasEntry( const ebs_String& keyA ) const override { return find( keyA ) >= 0; }
		const evc_Cue& cueOf( const ebs_String& keyA ) const override { return entries[ size_t( find( keyA ) ) ].second; }
		void removeEntry( const ebs_String& keyA ) override { entries.erase( entries.begin() + find( keyA ) ); }
		void add( const std::string& keyA, float valueA = 0.0f )
		{
			evc_FloatCue cL;
			cL.vecE.append( valueA );
			entries.emplace_back( keyA, cL );
		}

		std::vector< std::pair< std::string, evc_FloatCue > > entries;

	private:
		int32 find( const ebs_String& keyA ) const
		{
			for( size_t iL = 0; iL < entries.size(); iL++ ) if( entries[ iL ].first == keyA.cStr() ) return int32( iL );
			return -1;
		}
	};

	/** takes only cues whose first value is 2 and records what it was offered */
	class PickyManager : public vcv_ModelManager
	{
	public:
		using vcv_ModelManager::accept;
		using vcv_ModelManager::reject;
		bool accept( const ebs_String& keyA, const evc_Cue& cueA, vcv_Model& modelA ) const override
		{
			offered.push_back( keyA.cStr() );
			const float vL = static_cast< const evc_FloatCue& >( cueA ).vecE[ 0 ];
			if( vL != 2.0f ) return false;
			static_cast< ListModel& >( modelA ).add( keyA.cStr(), vL );
			return true;
		}
		bool reject( const evc_Cue& cueA, vcv_Model& ) const override
		{
			return static_cast< const evc_FloatCue& >( cueA ).vecE[ 0 ] < 0.0f;
		}
		mutable std::vector< std::string > offered;
	};

	/** a model manager that overrides none of the primitives */
	class BareModelManager : public vcv_ModelManager
	{
	};
}

#endif
