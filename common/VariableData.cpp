#include "common/VariableData.h"

#include "common/Logger.h"

VariableDataDH::VariableDataDH() : m_hash(new DoubleHash(100)), m_owns(true) {}

VariableDataDH::VariableDataDH(DoubleHash* hash) : m_hash(hash), m_owns(false) {}

VariableDataDH::~VariableDataDH()
{
    if (m_owns)
    {
        delete m_hash;
    }
}

void VariableDataDH::addValue(const wxString& name, double value)
{
    (*m_hash)[name] = value;
}

bool VariableDataDH::getValue(const wxString& name, double* value, IntSet*)
{
    DoubleHash::const_iterator it = m_hash->find(name);
    if (it == m_hash->end())
    {
        return false;
    }
    *value = it->second;
    return true;
}

bool VariableDataDH::bindValue(const wxString& name, Binding& binding)
{
    DoubleHash::iterator it = m_hash->find(name);
    if (it == m_hash->end())
    {
        return false;
    }
    binding.value = &it->second;
    binding.generation = &m_hash->generation();
    binding.boundAt = m_hash->generation();
    return true;
}

bool VariableDataDH::getValue(const wxString& name, QuorMatrix<double>&)
{
    Logger::log(LOG_MESSAGE, "VariableDataDH::getValue() - " + name);
    return false;
}
