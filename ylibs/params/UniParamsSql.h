#pragma once

// The fixed statements every parameter back end runs on the parameter tables.
// %d is a 32-bit id read from the database before; '%q' is a text as an SQL
// string literal with its single quotes doubled.
namespace uniparams_sql {

inline constexpr char kSelectGroups[] =  // Q1
    "SELECT group_id,group_code_name,group_display_name,group_description FROM param_group";
inline constexpr char kSelectParams[] =  // Q2
    "SELECT p.param_id,param_code_name,param_display_name,description,allow_multiple_enum_values,is_advanced,"
    "is_array,is_read_only,is_write_only,is_hidden,is_password,is_path,is_multiline,is_encrypted,param_type_id,"
    "group_code_name from parameter p, param_group g WHERE g.group_id=p.group_id";
inline constexpr char kSelectSets[] = "SELECT param_set_id,param_set_name FROM param_value_set";  // Q3
inline constexpr char kSelectSetValues[] =  // Q4 (set id)
    "SELECT p.param_id,p.param_code_name,p.param_type_id,v.param_value from parameter p, param_value v "
    "WHERE p.param_id = v.param_id AND v.param_set_id=%d";
inline constexpr char kSelectValue[] =  // Q5 (set id, code name)
    "SELECT p.param_id,p.param_code_name,p.param_type_id,v.param_value from parameter p, param_value v "
    "WHERE p.param_id = v.param_id AND v.param_set_id=%d AND p.param_code_name='%q'";
inline constexpr char kSelectValueId[] =  // Q6 (code name, set name)
    "SELECT value_id FROM param_value v, parameter p, param_value_set vs WHERE v.param_set_id=vs.param_set_id "
    "AND v.param_id=p.param_id AND param_code_name='%q' AND param_set_name='%q'";
inline constexpr char kUpdateValue[] = "UPDATE param_value SET param_value='%q' WHERE value_id=%d";  // Q7
inline constexpr char kSelectSetId[] = "SELECT param_set_id FROM param_value_set WHERE param_set_name='%q'";  // Q8
inline constexpr char kSelectRange[] = "SELECT min_value,max_value FROM param_range WHERE param_id = %d";  // Q9
inline constexpr char kSelectEnums[] = "SELECT enum_name,enum_value FROM param_enum WHERE param_id = %d";  // Q10
inline constexpr char kSelectAllRanges[] = "SELECT param_id,min_value,max_value FROM param_range";  // Q11
inline constexpr char kSelectAllEnums[] = "SELECT enum_name,enum_value,param_id FROM param_enum";  // Q12
inline constexpr char kInsertSet[] = "INSERT INTO param_value_set (param_set_name) VALUES ('%q')";  // Q13
inline constexpr char kDeleteSetValues[] = "DELETE FROM param_value WHERE param_set_id=%d";  // Q14
inline constexpr char kDeleteSet[] = "DELETE FROM param_value_set WHERE param_set_id=%d";  // Q15
inline constexpr char kDeleteValue[] = "DELETE FROM param_value WHERE param_set_id=%d and param_id=%d";  // Q16
// Q16 as the remote back end sends it.
inline constexpr char kDeleteValueRemote[] = "DELETE FROM param_value WHERE param_set_id=%d AND param_id=%d";
inline constexpr char kSelectParamId[] = "SELECT param_id FROM parameter WHERE param_code_name = '%q'";  // Q17
inline constexpr char kInsertValue[] =  // Q18 (param id, stored text, set id)
    "INSERT INTO param_value (param_id,param_value,param_set_id,value_index) VALUES (%d,'%q',%d,'')";
inline constexpr char kBegin[] = "BEGIN";    // Q19
inline constexpr char kCommit[] = "COMMIT";  // Q20

}  // namespace uniparams_sql
